#include "app/language.h"

#include <langinfo.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>
#include <clocale>
#include <cstring>

namespace krv {

QString LanguageCode(const QString& text) {
    const QString lang = text.trimmed().toLower().section(QRegularExpression(QStringLiteral("[_-]")), 0, 0);
    if (lang == QLatin1String("en") || lang == QLatin1String("zh")) return lang;
    return {};
}

QStringList TranslationDirs() {
    const QString dir = QCoreApplication::applicationDirPath();
    return {dir + QStringLiteral("/translations"), dir + QStringLiteral("/../share/krvset/translations"),
            dir + QStringLiteral("/../src/translations")};
}

Translations::Translations(const QString& language) {
    const QString lang =
        LanguageCode(language).isEmpty() ? QString::fromLatin1(kDefaultLanguage) : LanguageCode(language);
    const QStringList qtDirs{QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    // English system reasons in the English program on a German or Chinese desktop; Chinese ones in
    // the Chinese program where the system has them. "C" takes no LANGUAGE= list, as "C.UTF-8" would.
    if (const char* now = std::setlocale(LC_MESSAGES, nullptr)) desktopMessages_ = now;
    // A system without the Chinese locale keeps the desktop's; a console that is not UTF-8 (LANG=C)
    // gets the English ones, which it can show, instead of question marks.
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::setlocale(LC_MESSAGES, lang == QLatin1String("en") || !utf8 ? "C" : "zh_CN.UTF-8");
    if (lang == QLatin1String("en")) {
        // The designed texts are Chinese in the code; English comes from our own translation.
        if (!Install(QStringLiteral("krvset_en"), TranslationDirs())) {
            problems_ << QStringLiteral("krvset_en.qm not found in %1")
                             .arg(TranslationDirs().join(QStringLiteral(", ")));
            qWarning("%s", qUtf8Printable(problems_.last()));
        }
        Install(QStringLiteral("qtbase_en"), qtDirs);
    } else {
        Install(QStringLiteral("qtbase_zh_CN"), qtDirs);
    }
}

// A translator takes itself off the application when deleted.
Translations::~Translations() {
    if (!desktopMessages_.isEmpty()) std::setlocale(LC_MESSAGES, desktopMessages_.constData());
}

bool Translations::Install(const QString& file, const QStringList& dirs) {
    for (const QString& dir : dirs) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(file, dir)) continue;
        QCoreApplication::installTranslator(translator.get());
        translators_.push_back(std::move(translator));
        return true;
    }
    return false;
}

}  // namespace krv
