#include "app/language.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>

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

Translations::~Translations() = default;  // a translator takes itself off the application when deleted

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
