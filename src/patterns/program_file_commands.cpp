#include "patterns/program_file_commands.h"

#include <QCoreApplication>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "link/bounded_file.h"
#include "link/whole_write.h"
#include "patterns/pattern_grid.h"
#include "patterns/pattern_texts.h"
#include "patterns/program_file.h"
#include "patterns/program_transfer.h"

namespace krv {

namespace {

const QString kFilter = QStringLiteral("Text files (*.txt)");
const QString kSuffix = QStringLiteral("txt");
// A written set takes about a kilobyte; sixty-four leave room for any spacing an editor adds.
constexpr qsizetype kProgramFileLimit = 64 * 1024;

}  // namespace

ProgramFileCommands::ProgramFileCommands(AppState& state, WindowFields& prog, OperatorPrompts& prompts)
    : state_(state), prog_(prog), prompts_(prompts) {}

void ProgramFileCommands::Bind(FormEvents& events) {
    events.Bind(QStringLiteral("SaveFBtClick"), [this](const ControlEvent&) { SaveFBtClick(); });
    events.Bind(QStringLiteral("ReadFBtClick"), [this](const ControlEvent&) { ReadFBtClick(); });
}

void ProgramFileCommands::SaveProgFile() {
    const QString path = prompts_.SaveFileName(kFilter, kSuffix);
    if (path.isEmpty()) return;
    const QString name = QFileInfo(path).fileName();
    if (QFileInfo::exists(path) &&
        !prompts_.Confirm(QCoreApplication::translate("Patterns", "重新写入 : ") + name,
                          QCoreApplication::translate("Patterns", "确认")))
        return;

    prog::ShowTransfer(prog_, name);
    const QByteArray bytes =
        prog::FormatProgramFile(state_.patterns, prog_.SelectedIndex(QStringLiteral("ProgStart")));
    QSaveFile file(path);
    const bool saved =
        file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && WriteWhole(file, bytes) && file.commit();
    if (saved) {
        prog_.SetBarPosition(prog::kBar, 100);
        prompts_.Message(QCoreApplication::translate("Patterns", "写入档案成功"), prog::InfoCaption());
    } else {
        const QString reason = WriteFailure(file);
        file.cancelWriting();
        prompts_.Message(QCoreApplication::translate("Patterns", "写入档案失败 : %1\n%2").arg(name, reason),
                         prog::InfoCaption());
    }
    prog_.SetVisible(prog::kLabel, false);
    prog_.SetVisible(prog::kBar, false);
    prog_.SetBarPosition(prog::kBar, 0);
}

void ProgramFileCommands::LoadProgFile() {
    const QString path = prompts_.OpenFileName(kFilter, kSuffix);
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        prompts_.Message(QCoreApplication::translate("Patterns", "档案不存在,不能开档 !"),
                         prog::InfoCaption());
        return;
    }

    for (const char* button : {"WrBt", "SaveFBt", "ReadFBt", "EditPBt"})
        prog_.SetEnabled(QString::fromLatin1(button), false);
    prog::ShowTransfer(prog_, info.fileName());

    // A file that cannot be read holds no numbers; nor does a FIFO or device picked by mistake (it is
    // not opened), nor a file far larger than any pattern set is written as.
    const BoundedRead file = ReadFileStart(path, kProgramFileLimit);
    const bool readWhole = file.status == BoundedRead::Status::Ok && !file.more;
    const prog::ProgramFileData data =
        readWhole ? prog::ParseProgramFile(file.bytes) : prog::ProgramFileData{};

    // A file is taken whole or not at all: a value the editor would not accept is not loaded, so the
    // grid never shows a cell other than what is stored and sent.
    PatternState loaded = state_.patterns;
    CellRange range;
    if (data.ok) {
        prog::ApplyProgramFile(data, loaded);
        range = EditorRangeError(loaded);
    }
    if (data.ok && !range.ok) {
        prompts_.Message(
            QCoreApplication::translate("Patterns", "%1 的数值超出范围 (%2), 不能加载档案 !")
                .arg(ProgramTransfer::UploadPositionName(range.pos), ProgramTransfer::RangeText(range)),
            prog::InfoCaption());
    } else if (data.ok) {
        const int startPattern = prog::ApplyProgramFile(data, state_.patterns);
        prog_.SelectEntry(QStringLiteral("ProgStart"), startPattern);
        prog::WriteGridCells(state_.patterns, prog_);
        state_.patterns.bPatternSetShown = true;
        if (drawCurve_) drawCurve_();
        prog_.SetBarPosition(prog::kBar, 100);
        prompts_.Message(QCoreApplication::translate("Patterns", "加载档案资料成功"), prog::InfoCaption());
    } else if (data.error == prog::ProgramFileData::Error::BadToken) {
        prompts_.Message(prog::ConversionErrorText(data.badToken), prog::ErrorCaption());
    } else {
        prompts_.Message(QCoreApplication::translate("Patterns", "资料长度错误 !"), prog::InfoCaption());
    }
    prog::ReturnToIdle(state_.patterns, prog_);
}

}  // namespace krv
