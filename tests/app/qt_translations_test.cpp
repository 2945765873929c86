// Qt's own texts follow the window's language: a message box's buttons and a file dialog's labels in
// Simplified Chinese with the designed window, as long as its translations are installed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "app/language.h"

namespace krv {
namespace {

QString CancelText() {
    QMessageBox box(QMessageBox::Information, "t", "x", QMessageBox::Ok | QMessageBox::Cancel);
    return box.button(QMessageBox::Cancel)->text();
}

TEST(QtTranslations, MessageBoxAndFileDialogSpeakTheDesignedLanguage) {
    ASSERT_EQ(CancelText(), "Cancel");
    {
        const Translations chinese(QString::fromLatin1(kDefaultLanguage));
        QMessageBox box(QMessageBox::Information, "t", "x", QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(box.button(QMessageBox::Ok)->text(), "确定");
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "取消");

        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QStringList labels;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            labels << label->text();
        EXPECT_TRUE(labels.join('|').contains("文件名")) << labels.join('|').toStdString();
    }
    EXPECT_EQ(CancelText(), "Cancel") << "the translators leave with their owner";
}

}  // namespace
}  // namespace krv
