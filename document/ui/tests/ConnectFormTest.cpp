// The plain connect form: shows the settings and gives back what was typed.
#include "document/schema/JobDatabase.h"
#include "document/ui/ConnectForm.h"
#include "base/ui/ModalDialog.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Runs action on the form once it is shown; a form that the action left open
// is cancelled, so the test can never hang on it.
void OnForm(std::function<void(QDialog&)> action) {
    // Only the pending timer keeps the poll alive: a strong self-reference
    // would be a cycle that is never freed.
    auto poll = std::make_shared<std::function<void(int)>>();
    *poll = [action, self = std::weak_ptr<std::function<void(int)>>(poll)](int left) {
        auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (form) {
            action(*form);
            if (form->isVisible())
                form->reject();
        } else if (left > 0) {
            if (auto next = self.lock())
                QTimer::singleShot(10, [next, left] { (*next)(left - 1); });
        }
    };
    QTimer::singleShot(0, [poll] { (*poll)(300); });
}

TEST(JobDatabaseConnectFormTest, ShowsTheSettingsAndGivesBackWhatWasTyped) {
    ScopedAnsweredModalDialogs answered; // OnForm answers it
    QTemporaryDir profile;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, profile.path());
    sql::ConnectionSettings settings{"db1:3307", "operator", "secret", "jobs"};

    QStringList shown;
    OnForm([&](QDialog& form) {
        const auto edits = form.findChildren<QLineEdit*>();
        for (QLineEdit* edit : edits)
            shown << edit->text();
        ASSERT_EQ(edits.size(), 4);
        edits[0]->setText(" db2 ");
        edits[3]->setText("jobs2");
        form.accept();
    });
    EXPECT_TRUE(sql::ShowConnectForm(nullptr, settings));
    EXPECT_EQ(shown, QStringList({"db1:3307", "operator", "secret", "jobs"}));
    EXPECT_EQ(settings.host, "db2");
    EXPECT_EQ(settings.database, "jobs2");
    EXPECT_EQ(settings.password, "secret");
    // Nothing is stored before the settings opened a database.
    EXPECT_TRUE(sql::LoadConnectionSettings().host.isEmpty());

    OnForm([](QDialog& form) { form.reject(); });
    EXPECT_FALSE(sql::ShowConnectForm(nullptr, settings));
    EXPECT_EQ(settings.host, "db2");
}

} // namespace
