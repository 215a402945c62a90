#pragma once
// The workstation's state that start-up prepares and every window part
// reads and changes: working paths, settings, logo, the two databases, the
// shown record, the organ selection and the layout. It sits here, below the
// subsystems' window parts, so each of them can take it without reaching
// into the program (src/app), which creates it at start-up.
#include "compose/selection_workflow.h"
#include "preferences/workstation_settings.h"
#include "records/exam_table.h"
#include "records/shown_record.h"
#include "window/widgets/working_paths.h"
#include "window/window_layout.h"

#include <QImage>
#include <memory>

namespace wolan {

// What start-up prepares and the window and every later part read.
struct Workstation {
    WorkingPaths paths;
    QString desktopDir;      // the user's desktop: the grabbed pictures' folder is there
    // set.dll: every part reads and writes the settings here.
    std::unique_ptr<WorkstationSettings> settings;
    QImage logo;                              // null: no logo on reports
    std::unique_ptr<ExamTable> tempDatabase; // "临时库", current until login
    // "超声库": open from the login to the exit (or the next "新建"); also
    // open but not logged in after a declined upgrade. Shared with a search
    // or export running on a worker, which holds it for the scan's length.
    std::shared_ptr<ExamTable> examinationDatabase;
    bool loggedIn = false;   // an open has succeeded; stays true while the program runs
    QString databasePath;    // the path last opened or created
    ShownRecord shownRecord; // the patient row last shown on the record page
    compose::SelectionWorkflow selection;    // the organ selection, empty at start
    Layout layout = Layout::Large;
};

} // namespace wolan
