// The language of the window: the designed Chinese texts by default, English on request
// (`--language en` or `[ui] Language=en` in krvset.ini). Qt's own texts (message-box buttons, the
// edit menu) follow the same language.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QTranslator;

namespace krv {

inline constexpr const char* kDefaultLanguage = "zh";

// "en", "en_GB", "EN" -> "en"; "zh", "zh_CN", "zh-CN" -> "zh"; anything else: empty.
QString LanguageCode(const QString& text);

// Where krvset_<lang>.qm is looked for: beside the program, the installed data folder, the build tree.
QStringList TranslationDirs();

// The translators of one language, installed on the running application for as long as this lives.
// The system's own reasons (a port that cannot be opened, a file that cannot be read) follow it too:
// the C library's messages are switched to that language while this lives, not the desktop's.
class Translations {
public:
    explicit Translations(const QString& language);
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // What could not be loaded (a missing .qm file), for the diagnostic line.
    const QStringList& Problems() const { return problems_; }

private:
    bool Install(const QString& file, const QStringList& dirs);

    std::vector<std::unique_ptr<QTranslator>> translators_;
    QStringList problems_;
    QByteArray desktopMessages_;  // the C library's message locale before, given back at the end
};

}  // namespace krv
