// A password entry whose number cannot be converted (too many digits) is refused with the conversion
// message, which must not show the digits typed into the masked field.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "support/record_fields.h"
#include "support/record_prompts.h"
#include "support/write_view.h"
#include "ui/screens/password_dialog.h"
#include "ui/screens/password_lock.h"

namespace krv {
namespace {

constexpr int kEnter = 13;

TEST(PasswordMessage, TheConversionMessageOfAMaskedEntryShowsNoDigit) {
    AppState state;
    test::RecordFields main, dialog;
    test::RecordPrompts prompts;
    PasswordLock lock(state, main, prompts, PasswordLock::Dialogs{});
    TSECRET secret(state, dialog, main, prompts);
    // An operator holding a key down past the code: more digits than any whole number has.
    const QString typed = QStringLiteral("1") + QStringLiteral("4711") + QString(20, QLatin1Char('1'));

    main.SetText("LockPassword", typed);
    lock.LockPasswordKeyPress(ControlEvent{"LockPassword", 0, kEnter});
    dialog.SetText("ChangeSecret", typed);
    secret.ChangeSecretKeyPress(ControlEvent{"ChangeSecret", 0, kEnter});
    dialog.SetText("CheckSecret", QStringLiteral("-") + typed + QStringLiteral(".5"));
    secret.ChangeSecretKeyPress(ControlEvent{"CheckSecret", 0, kEnter});

    const QStringList shown = prompts.Messages();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], QStringLiteral("'%1' is not a valid integer value.").arg(QString(typed.size(), '#')));
    EXPECT_EQ(shown[2],
              QStringLiteral("'-%1.#' is not a valid integer value.").arg(QString(typed.size(), '#')));
    for (const QString& m : shown)
        EXPECT_FALSE(m.contains(QRegularExpression(QStringLiteral("[0-9]")))) << m.toStdString();
    EXPECT_FALSE(state.writes.Pending());
}

}  // namespace
}  // namespace krv
