#pragma once
// The real window logged in to an examination database (empty or with the
// sample patients), on the diagnosis page, for the header, save and list
// tests.
#include "gui/record_fixtures.h"
#include "gui/window_fixture.h"
#include "preferences/workstation_settings.h"
#include "support/gui_window.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>

namespace wolan::test {

struct DiagnosisWindow : WindowFixture {
    // `settings` are written before the start, one "section/key=value" each.
    explicit DiagnosisWindow(int screenHeight = kLargeScreen, bool withPatients = false,
                             const QList<std::array<QString, 3>>& settings = {})
        : WindowFixture(screenHeight)
    {
        databasePath = dir.root() + QStringLiteral("/记录库.edb");
        makeDatabase(databasePath, withPatients ? samplePatients() : QList<PatientSpec>{});
        setSetting(settings::kDatabase, settings::kDatabasePath, databasePath);
        for (const auto& [section, key, value] : settings)
            setSetting(section, key, value);
        start();
        click(QStringLiteral("登录"));
        EXPECT_TRUE(ws->loggedIn);
        EXPECT_EQ(pages()->currentIndex(), MainWindow::DiagnosisPage);
    }

    QComboBox* combo(const QString& name) { return find<QComboBox>(name); }
    QStringList items(const QString& name)
    {
        QStringList list;
        QComboBox* box = combo(name);
        for (int i = 0; box && i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }
    // Text typed into an editable combo box.
    void typeInCombo(const QString& name, const QString& text)
    {
        QComboBox* box = combo(name);
        ASSERT_TRUE(box);
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        typeText(box->lineEdit(), text);
    }
    // An item chosen from the list as the mouse does.
    void choose(const QString& name, int index)
    {
        QComboBox* box = combo(name);
        ASSERT_TRUE(box);
        box->showPopup();
        box->setCurrentIndex(index);
        emit box->activated(index);
        box->hidePopup();
    }
    QString saveCaption() { return find<QPushButton>(QStringLiteral("记录备案按钮"))->text(); }
    QString text(const QString& name)
    {
        QWidget* w = find(name);
        if (auto* line = qobject_cast<QLineEdit*>(w))
            return line->text();
        if (auto* label = qobject_cast<QLabel*>(w))
            return label->text();
        if (auto* box = qobject_cast<QComboBox*>(w))
            return box->currentText();
        return {};
    }

    QString databasePath;
};

} // namespace wolan::test
