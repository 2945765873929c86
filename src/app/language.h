// The language of the window: the designed Chinese texts by default, English on request
// (`--language en` or `[ui] Language=en` in krvset.ini). Qt's own texts (message-box buttons, the
// edit menu) follow the same language.
#pragma once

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
};

}  // namespace krv
