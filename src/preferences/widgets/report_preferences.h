#pragma once
// The report preferences of the settings page, apart from their controls:
// each choice goes through the workstation's settings, which write it to
// the settings file and use it at once.
#include "window/widgets/workstation.h"

#include <QImage>
#include <QString>

namespace wolan::preferences {

// The title typed in the title box, blanks (half- and full-width) removed.
// An empty result gives the running title "超声影像报告单" and stores the
// empty text (so the next start shows the default title).
struct TitleChoice {
    QString runningTitle;
    QString stored;
    QString message; // shown with the title "提示"
};
TitleChoice titleFor(const QString& typed);
TitleChoice setReportTitle(Workstation& ws, const QString& typed);

// Item 0 "彩超报告" stores the empty text, item 1 "B超报告" stores "1".
void setReportType(Workstation& ws, bool bMode);

// "显示" when ticked, "默认" otherwise; returns the mode.
QString setTemplateButtonShown(Workstation& ws, bool shown);

// The address kinds "地址", "住院号", "门诊号", "床号", "部位" (0 to 4):
// stores `dzh` and returns the label text.
QString setAddressKind(Workstation& ws, int kind);
const QStringList& addressKinds();

// The small-layout-only preference flips on every third double click.
class SmallOnlyGesture {
public:
    // Returns true when this double click flipped `zxsxjm`.
    bool doubleClicked(WorkstationSettings& settings);

private:
    int m_count = 0;
};

// The medical logo: which logo reports carry (`bztp`), which one the logo
// window offers (`mctp`) and whether an own picture was stored (`mczx`).
// The workstation's logo picture is what print and image export draw.
class LogoChoice {
public:
    enum class Offer { Default, Own, Other };

    explicit LogoChoice(Workstation& ws) : m_ws(ws) {}

    // The check box unticked: no logo on reports.
    void switchOff();
    // The logo window opened: brings back the offered logo and returns
    // which radio button to mark.
    Offer windowOpened();
    void chooseDefault();
    void chooseOwn();
    // A file chosen in the browse dialog: copied byte for byte into the
    // logo picture file.
    void browsed(const QString& chosenFile);

    // What the window's picture box shows: the built-in logo while the
    // default is offered, the logo picture file's picture otherwise.
    QImage shownPicture() const { return m_shown; }

private:
    void useDefault();
    void useOwnFile();

    Workstation& m_ws;
    QImage m_shown;
};

} // namespace wolan::preferences
