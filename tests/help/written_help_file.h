#pragma once
// The help file as the workstation writes it, in a folder of its own that
// goes with the fixture.
#include "help/help_file.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace wolan::help::test {

struct WrittenHelpFile {
    QTemporaryDir run;
    QString path = helpFilePath(run.path());
    WrittenHelpFile() { EXPECT_EQ(ensureHelpFile(run.path()), EnsureResult::Written); }
};

} // namespace wolan::help::test
