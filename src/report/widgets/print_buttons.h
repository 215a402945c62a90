#pragma once
// Places the two "打印报告" buttons of a window (diagnosis page and record
// page) and connects them to the window's report printing.
#include "window/widgets/workstation.h"

class QPushButton;
class QWidget;

namespace wolan {

class ExamSave;
class PicturePanel;
class ReportPrinting;

struct PrintButtons {
    QPushButton* diagnosis = nullptr;
    QPushButton* record = nullptr;
};

PrintButtons buildPrintButtons(ReportPrinting& printing, Workstation& workstation, QWidget* diagnosisCanvas,
                               const ExamSave& save, const PicturePanel& pictures, QWidget* recordPage);

} // namespace wolan
