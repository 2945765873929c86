// The "备份/还原" window: back up the connected controller to a controller file, restore a file into it
// (with a channel map, the mismatches asked about before anything is written), compare a file with it;
// progress while it works, and a table of what differs, was refused or did not verify.
#pragma once

#include <QDialog>

#include "backup/backup_session.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace krv {

class OperatorPrompts;

namespace backup {

class BackupWindow : public QDialog {
public:
    BackupWindow(BackupSession& session, OperatorPrompts& prompts, QWidget* parent = nullptr);
    ~BackupWindow() override;

    void BackUp();
    void Restore();
    void CompareFile();
    // The table's rows as shown (what|register|file|controller|note), for tests.
    QStringList Rows() const;
    QString Status() const;

    // Escape and the close box: while a job runs, asks whether to stop it first, or keeps the window.
    void reject() override;

private:
    bool ReadMap(ChannelMap* map);
    bool ReadFile(ControllerImage* image);
    void Busy(bool busy);
    void Finished(const Outcome& outcome);
    // compareNotes: rows of their own before the differences.
    void ShowDifferences(const std::vector<Difference>& differences, const QStringList& details, bool restore,
                         const QStringList& compareNotes);

    BackupSession& session_;
    OperatorPrompts& prompts_;
    QString savePath_;
    bool saving_ = false;
    bool restoring_ = false;
    QPushButton* backupBt_;
    QPushButton* restoreBt_;
    QPushButton* compareBt_;
    QPushButton* cancelBt_;
    QCheckBox* calibration_;
    QLineEdit* map_;
    QProgressBar* bar_;
    QLabel* status_;
    QTableWidget* table_;
};

}  // namespace backup
}  // namespace krv
