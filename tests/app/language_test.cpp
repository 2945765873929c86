// The window in English on request: every form's texts come from the translation, none is left in
// Chinese, each still fits its control, and the language is chosen by --language over [ui] Language
// over the designed Chinese. With KRV_SCREENSHOT_DIR set (under a real display) it also saves
// main-en.png of the English window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
#include <QThread>

#include "app/application.h"
#include "app/language.h"
#include "support/record_prompts.h"
#include "ui/forms/click_panel.h"
#include "ui/forms/form_host.h"
#include "ui/forms/radio_group.h"
#include "ui/forms/string_grid.h"
#include "ui/forms/text_fit.h"
#include "ui/screens/main_window.h"

namespace krv {
namespace {

bool HasHan(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x3000 && c.unicode() <= 0x9FFF) return true;  // CJK punctuation and ideographs
    return false;
}

// Every text the operator can read on a form, as "control: text".
QStringList FormTexts(const FormHost& host) {
    QStringList out;
    out << host.Name() + QStringLiteral(": ") + host.Root()->windowTitle();
    for (const QString& name : host.Names()) {
        QWidget* w = host.Find(name);
        if (!w) continue;
        QStringList texts{w->toolTip(), w->accessibleName(), w->accessibleDescription()};
        if (auto* label = qobject_cast<QLabel*>(w)) texts << label->text();
        if (auto* panel = qobject_cast<ClickPanel*>(w)) texts << panel->Caption();
        if (auto* box = qobject_cast<QGroupBox*>(w)) texts << box->title();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) texts << button->text();
        if (auto* edit = qobject_cast<QLineEdit*>(w)) texts << edit->text();
        if (auto* list = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < list->count(); ++i)
                texts << list->itemText(i);
        if (auto* group = qobject_cast<RadioGroup*>(w)) texts << group->Items();
        if (auto* grid = qobject_cast<StringGrid*>(w))
            for (int r = 0; r < grid->rowCount(); ++r)
                for (int c = 0; c < grid->columnCount(); ++c)
                    texts << grid->Cell(c, r);
        for (const QString& t : texts)
            if (!t.isEmpty()) out << name + QStringLiteral(": ") + t;
    }
    return out;
}

// Captions wider than their control. The English texts are chosen to fit, so a caption cut off and
// offered whole as a tip counts as well.
QStringList Clipped(const FormHost& host) {
    QStringList out;
    for (const QString& name : host.Names()) {
        QWidget* w = host.Find(name);
        if (!w || w->isHidden()) continue;
        QString text;
        int room = w->width();
        if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
        if (auto* panel = qobject_cast<ClickPanel*>(w)) {
            text = panel->Caption();
            room -= 2;  // the bevel
        }
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && !qobject_cast<QGroupBox*>(w)) {
            text = button->text();
            room -= 6;
        }
        if (text.isEmpty()) continue;
        const int needed = QFontMetrics(w->font()).horizontalAdvance(text);
        if (needed > room) out << QStringLiteral("%1 \"%2\" (%3 > %4)").arg(name, text).arg(needed).arg(room);
    }
    return out;
}

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));  // the settings file SETHVX.$$$ goes here
    }

    AppOptions Options(const QString& language = {}) {
        AppOptions o;
        o.prompts = &prompts_;
        o.scale = 1.0;
        o.discoverDevices = false;
        o.defaultsFile = QStringLiteral(KRV_TEST_SOURCE_DIR "/data/krvset-defaults.ini");
        o.userConfigFile = dir_.filePath(QStringLiteral("krvset.ini"));
        o.language = language;
        return o;
    }

    void WriteIni(const QString& text) {
        QFile ini(dir_.filePath(QStringLiteral("krvset.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(text.toUtf8());
    }

    QTemporaryDir dir_;
    test::RecordPrompts prompts_;
};

TEST_F(LanguageTest, EnglishLeavesNoChineseOnAnyForm) {
    Application app(Options(QStringLiteral("en")));
    std::vector<FormHost*> forms{&app.Main().Host(), &app.CommDialog(), &app.TuneDialog(),
                                 &app.SecretDialog(), &app.ProgDialog()};
    QStringList chinese, clipped;
    for (FormHost* form : forms) {
        // A dialog sets its texts each time it is shown.
        if (form != &app.Main().Host()) form->Fields().SetVisible(form->Name(), true);
        for (const QString& t : FormTexts(*form))
            if (HasHan(t)) chinese << form->Name() + QStringLiteral("/") + t;
        clipped << Clipped(*form);
        if (form != &app.Main().Host()) form->Fields().SetVisible(form->Name(), false);
    }
    EXPECT_TRUE(chinese.isEmpty()) << chinese.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(app.Main().Window()->windowTitle(),
              QStringLiteral("VeyroKRV communication protocol (version 1.90)"));

    // A text read when it is needed, long after start-up: the message for a port that cannot be opened.
    app.Main().Host().Fire(QStringLiteral("StartBtClick"), {});
    ASSERT_FALSE(prompts_.Messages().isEmpty());
    EXPECT_FALSE(HasHan(prompts_.Messages().last())) << prompts_.Messages().last().toStdString();
    EXPECT_EQ(app.Main().Host().Find(QStringLiteral("ConnectStatus"))->toolTip(),
              QStringLiteral("Not connected"));
    // Qt's own texts (message-box buttons) are English too.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));

    const QString shots = qEnvironmentVariable("KRV_SCREENSHOT_DIR");
    if (shots.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    app.Main().Window()->move(0, 0);
    app.Show();
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(25);  // lets the X server map and paint the window for the picture
    }
    EXPECT_TRUE(app.Main().Window()->grab().save(QDir(shots).filePath(QStringLiteral("main-en.png"))));
    // Smaller than the form: it scrolls, the status line stays at the foot.
    app.Main().Window()->setWindowState(Qt::WindowNoState);
    app.Main().Window()->resize(640, 480);
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QThread::msleep(25);
    }
    EXPECT_TRUE(
        app.Main().Window()->grab().save(QDir(shots).filePath(QStringLiteral("main-en-640x480.png"))));
}

// A label sized to its text must not run under the field beside it, which is drawn over it: in
// English the eight password rows all read "Password" that way. Nor may a list's entry be wider than
// the list at the smallest font (the program-display list, shown while a channel runs a program).
TEST_F(LanguageTest, TextsStayClearOfTheFieldsBesideThemInBothLanguages) {
    for (const char* language : {"zh", "en"}) {
        SCOPED_TRACE(language);
        Application app(Options(QString::fromLatin1(language)));
        std::vector<FormHost*> forms{&app.Main().Host(), &app.CommDialog(), &app.TuneDialog(),
                                     &app.SecretDialog(), &app.ProgDialog()};
        for (FormHost* form : forms)
            form->Fields().SetVisible(form->Name(), true);
        // What the password dialog shows while a code is being changed: the texts it opens with and
        // asks for the confirmation with, then the one it asks for a new code with.
        WindowFields& secret = app.SecretDialog().Fields();
        secret.SetVisible(QStringLiteral("CheckSecretLb"), true);
        secret.SetVisible(QStringLiteral("CheckSecret"), true);
        app.Main().Fields().SetVisible(QStringLiteral("InputSV1"), false);
        app.Main().Fields().SetVisible(QStringLiteral("ProgDispSV1"), true);
        QStringList faults;
        const auto checkLabels = [&] {
            for (FormHost* form : forms) {
                for (const QString& name : form->Names()) {
                    auto* label = qobject_cast<QLabel*>(form->Find(name));
                    if (!label || !label->property("krvAutoSize").toBool() || label->isHidden()) continue;
                    const QRect text(
                        label->pos(),
                        QSize(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->height()));
                    for (QWidget* other :
                         label->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                        if (other != label && !other->isHidden() && !other->objectName().isEmpty() &&
                            text.intersects(other->geometry()))
                            faults << QStringLiteral("%1 \"%2\" runs under %3")
                                          .arg(name, label->text(), other->objectName());
                }
            }
        };
        checkLabels();
        secret.SetText(QStringLiteral("ChangeSecretLb"),
                       QCoreApplication::translate("Password", "重新设定密码"));
        checkLabels();
        if (const int over = TextOverflow(app.Main().Host().Find(QStringLiteral("ProgDispSV1"))); over > 0)
            faults << QStringLiteral("ProgDispSV1 %1 pixels too narrow").arg(over);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(LanguageTest, CommandLineOverIniOverChinese) {
    const QString chinese = QStringLiteral("VeyroKRV 通讯协议(1.90版)");
    const QString english = QStringLiteral("VeyroKRV communication protocol (version 1.90)");
    const struct {
        const char* ini;
        const char* option;
        QString title;
    } cases[] = {
        {"", "", chinese},
        {"[ui]\nLanguage=en\n", "", english},
        {"[ui]\nLanguage=en_GB\n", "", english},
        {"[ui]\nLanguage=en\n", "zh", chinese},
        {"[ui]\nLanguage=zh\n", "en", english},
        {"[ui]\nLanguage=fr\n", "", chinese},  // not a language of ours: the designed texts
    };
    for (const auto& c : cases) {
        WriteIni(QString::fromLatin1(c.ini));
        Application app(Options(QString::fromLatin1(c.option)));
        EXPECT_EQ(app.Main().Window()->windowTitle(), c.title)
            << "ini \"" << c.ini << "\", option " << c.option;
    }
    // Once the English window is gone, its translation is gone with it.
    EXPECT_EQ(QCoreApplication::translate("MainWindow", "通讯连接"), QStringLiteral("通讯连接"));
}

TEST(LanguageCode, NamesOurTwoLanguages) {
    const struct {
        const char* text;
        const char* code;
    } cases[] = {{"en", "en"},    {"EN", "en"},      {"en_US", "en"}, {"en-GB", "en"}, {"zh", "zh"},
                 {"zh_CN", "zh"}, {" zh-CN ", "zh"}, {"fr", ""},      {"", ""},        {"english", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(LanguageCode(QString::fromLatin1(c.text)), QString::fromLatin1(c.code)) << c.text;
}

}  // namespace
}  // namespace krv
