/*
 * Puts each operator question into a dialog built for that one call and returns the answer when
 * the dialog closes. Both file prompts go through ChooseFile and differ only in its save flag; an
 * empty string means that no file was chosen.
 */
#include "ui/forms/qt_prompts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace krv {

void QtPrompts::Message(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent_);
    box.exec();
}

bool QtPrompts::Confirm(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel, parent_);
    // Enter pressed without reading cancels, and so does Escape; only an explicit OK returns true.
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

QString QtPrompts::OpenFileName(const QString& filter, const QString& defaultSuffix) {
    return ChooseFile(false, filter, defaultSuffix);
}

QString QtPrompts::SaveFileName(const QString& filter, const QString& defaultSuffix) {
    return ChooseFile(true, filter, defaultSuffix);
}

QString QtPrompts::ChooseFile(bool save, const QString& filter, const QString& defaultSuffix) {
    QFileDialog dialog(parent_);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a name that does not exist yet, opening only a file that does.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Overwriting is confirmed by the caller in its own words.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

}  // namespace krv
