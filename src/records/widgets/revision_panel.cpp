// "修改", "审核签名" and the shown examination's history on the record page.
#include "records/widgets/revision_panel.h"

#include "records/exam_table.h"
#include "records/schema.h"
#include "records/record_page_layout.h"
#include "records/widgets/record_page.h"
#include "records/widgets/record_tree_view.h"
#include "records/widgets/revision_reason_dialog.h"
#include "window/widgets/place_control.h"
#include "window/widgets/user_dialogs.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

namespace wolan {

namespace {

// Keeps one cached history and draws the labels, the event list and the button states from it.
// refresh() reads the history through the tree's runOnTable and hands it to show(); with no
// database, no valid record or a failed run it ends in showNothing(). amendShown() and signShown()
// go back to the table by row key instead of acting on the cache, then report success by signal.
// The logged-in doctor is cached apart from the history and kept until databaseChanged().
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm");

QString localTime(const QDateTime& at)
{
    return at.isValid() ? at.toLocalTime().toString(kTimeFormat) : QString();
}

// A display name of nothing but blanks falls back to the role, so the line keeps a name in that
// place; a usable one is returned untrimmed.
QString shownName(const QString& display, const QString& role)
{
    return display.trimmed().isEmpty() ? role : display;
}

} // namespace

namespace revisiontext {

QString eventLine(const ExamEvent& event)
{
    QStringList parts;
    // An invalid time gives an empty first part, which join() still follows with two spaces.
    parts << localTime(event.at) << shownName(event.whoDisplay, event.who) << eventKindCaption(event.what)
          << QStringLiteral("第%1版").arg(event.revision);
    if (!event.reason.isEmpty())
        parts << QStringLiteral("原因：") + event.reason;
    return parts.join(QStringLiteral("  "));
}

QString peopleLine(const ExamHistory& history)
{
    QString line = QStringLiteral("记录：") + shownName(history.writerDisplay, history.writer);
    const SignOff& s = history.signOff;
    // AmendedUnsigned passes this test too, so the signature held in the history stays on the line
    // while stateText() asks for a new review.
    if (s.state != SignState::NotSigned)
        line += QStringLiteral("　审核：") + shownName(s.signerDisplay, s.signer) + QLatin1Char(' ') + localTime(s.at);
    return line;
}

QString stateText(const ExamHistory& history, bool shared)
{
    // Without a shared database the sign state is ignored: revision 1 gives an empty text,
    // revision 2 gives "第2版".
    if (!shared)
        return history.currentRevision > 1 ? QStringLiteral("第%1版").arg(history.currentRevision) : QString();
    switch (history.signOff.state) {
    case SignState::Signed:
        return QStringLiteral("已审核");
    case SignState::AmendedUnsigned:
        return QStringLiteral("已修订，待重新审核");
    case SignState::NotSigned:
        break;
    }
    return QStringLiteral("待审核");
}

} // namespace revisiontext

// The tree and the shown record are held by reference, so both must outlive the panel, and the
// record must be up to date before refresh() is called.
RevisionPanel::RevisionPanel(QWidget* page, QWidget* form, Layout layout, std::function<ExamTable*()> database,
                             RecordTreeView& tree, const ShownRecord& shown)
    : QObject(page), m_database(std::move(database)), m_tree(tree), m_shown(shown)
{
    const RecordPageGeometry& g = recordPageGeometry(layout);
    m_people = place<QLabel>(layout, form, QStringLiteral("记录医师标签"), g.people);
    m_people->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_state = place<QLabel>(layout, form, QStringLiteral("记录审核状态标签"), g.signState);
    m_state->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_events = place<QListWidget>(layout, form, QStringLiteral("记录修订列表"), g.history);
    m_events->setSelectionMode(QAbstractItemView::NoSelection);
    m_events->setFocusPolicy(Qt::NoFocus);
    m_events->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_amend = place<QPushButton>(layout, page, QStringLiteral("记录修改按钮"), g.amendButton, QStringLiteral("修改"));
    m_sign = place<QPushButton>(layout, page, QStringLiteral("记录审核签名按钮"), g.signButton,
                                QStringLiteral("审核签名"));
    connect(m_amend, &QPushButton::clicked, this, &RevisionPanel::amendShown);
    connect(m_sign, &QPushButton::clicked, this, &RevisionPanel::signShown);
    // Has to come last, since it uses all five widgets created above.
    showNothing();
}

void RevisionPanel::databaseChanged()
{
    // Makes the next successful refresh() ask for the doctor again; the old one is dropped at once
    // because doctor() can be called before that.
    m_doctorKnown = false;
    m_doctor = LoggedInDoctor();
    showNothing();
}

void RevisionPanel::learnDoctor(const ExamTable& table)
{
    m_doctor = table.shared() ? table.loggedInDoctor() : LoggedInDoctor();
    // Set for an unshared table as well, where the default doctor stands, so later refreshes do
    // not ask again.
    m_doctorKnown = true;
}

void RevisionPanel::refresh()
{
    const ExamTable* table = m_database();
    if (!table || !m_shown.valid()) {
        showNothing();
        return;
    }
    const qint64 key = m_shown.rowKey;
    ExamHistory history;
    const bool ran = m_tree.runOnTable([&](ExamTable& read) {
        if (!m_doctorKnown)
            learnDoctor(read);
        history = read.history(key);
    });
    // A history that came back with ok false is not caught here; it goes on to show(), which puts
    // the failure text in its place.
    if (!ran) {
        showNothing();
        return;
    }
    m_history = std::move(history);
    // Must be set before show(), which enables both buttons by it.
    m_showing = true;
    show();
}

void RevisionPanel::showNothing()
{
    m_showing = false;
    m_history = ExamHistory();
    m_people->clear();
    m_people->setToolTip(QString());
    m_state->clear();
    m_events->clear();
    m_amend->setEnabled(false);
    m_sign->setEnabled(false);
}

void RevisionPanel::show()
{
    const ExamTable* table = m_database();
    // A database that has gone away counts as not shared, which keeps signing disabled.
    const bool shared = table && table->shared();
    m_events->clear();
    if (!m_history.ok) {
        m_people->setText(kHistoryReadFailed);
        m_people->setToolTip(QString());
        m_state->clear();
    } else {
        // Cut to the label, the whole of it on the hover.
        const QString people = revisiontext::peopleLine(m_history);
        m_people->setText(m_people->fontMetrics().elidedText(people, Qt::ElideRight, m_people->width()));
        m_people->setToolTip(people);
        m_state->setText(revisiontext::stateText(m_history, shared));
        for (const ExamEvent& event : m_history.events)
            m_events->addItem(revisiontext::eventLine(event));
        m_events->scrollToBottom();
    }
    // Amending does not depend on the history having been read; signing does. A reviewer on a
    // shared database can sign in the states NotSigned and AmendedUnsigned, but not in Signed.
    m_amend->setEnabled(m_showing && m_shown.valid());
    m_sign->setEnabled(m_showing && shared && m_doctor.reviewer && m_history.ok
                       && m_history.signOff.state != SignState::Signed);
}

void RevisionPanel::amendShown()
{
    // Checked again because the method is public and can be called whatever state the button is
    // in.
    if (!m_showing || !m_shown.valid() || !m_database())
        return;
    // The content as stored now (another room may have amended it since it
    // was shown) and whether it is signed.
    const qint64 key = m_shown.rowKey;
    // Stays empty when the read succeeds but finds no row, which keeps a vanished examination
    // apart from a failed read, told by `read`.
    std::optional<TableRow> row;
    ExamHistory history;
    bool read = false;
    if (!m_tree.runOnTable([&](ExamTable& from) {
            read = from.readRowsByKeys(RowFields::Everything, {key}, [&](const TableRow& r) { row = r; });
            if (read && row)
                history = from.history(key);
        }))
        return;
    QWidget* window = m_amend->window();
    if (!read) {
        m_tree.warnFailure(kRecordReadFailed);
        return;
    }
    // A row that is no longer a patient image is refused just like a missing one, and the tree is
    // refreshed after the message.
    if (!row || !schema::isPatientImage(row->image)) {
        UserDialogs::current().message(window, QStringLiteral("提示"), kGoneRefusal, UserDialogs::Icon::Warning);
        m_tree.refresh();
        return;
    }
    // The panel takes over the newer history before the question is asked, so it is current even
    // if the dialog is then cancelled.
    if (history.ok) {
        m_history = history;
            show();
    }
    QString reason;
    // The dialog opens just for a signed examination; otherwise the reason goes out empty.
    if (history.ok && history.signOff.state == SignState::Signed && !RevisionReasonDialog::ask(window, &reason))
        return;
    emit amendRequested(key, row->exam, reason);
}

void RevisionPanel::signShown()
{
    if (!m_showing || !m_shown.valid() || !m_database())
        return;
    const qint64 key = m_shown.rowKey;
    RevisionResult result;
    if (!m_tree.runOnTable([&](ExamTable& signing) { result = signing.sign(key); }))
        return;
    if (result.ok) {
        // Refreshed before the signal, so its receivers find the panel already redrawn. A negative
        // item index falls back to the tree's current item.
        refresh();
        emit examinationSigned(result.itemIndex >= 0 ? result.itemIndex : m_tree.currentItem());
        return;
    }
    // Told first: the failure's reason is the table's last error.
    if (result.refused)
        UserDialogs::current().message(m_sign->window(), QStringLiteral("提示"), result.error,
                                       UserDialogs::Icon::Warning);
    else
        m_tree.warnFailure(kSignFailed);
    // Failure and refusal end in a new read too, so the state and buttons follow what is stored
    // and not what was shown before the click.
    refresh();
}

} // namespace wolan
