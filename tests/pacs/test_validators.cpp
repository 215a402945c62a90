// Every kind of object the workstation makes, read by dicom3tools'
// checkers: the ultrasound images (colour and grey, from pixels and from
// stored JPEG) and the encapsulated report, in UTF-8 and in GB18030, with
// and without the worklist's values. No error; the warnings are printed so
// a run shows them.
#include "pacs_support.h"
#include "support/dicom_validators.h"

#include "dicom/dicom_uid.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>

using namespace wolan;
using namespace wolan::test;

namespace {

// Builds one whole study per parameter row, then checks each written file alone and all of them
// together. The row picks the text encoding and whether worklist strings are present; the test
// turns it into a study input, buildStudyFiles writes the objects, and the paths gathered in the
// loop feed the closing check across files. Errors fail the test, while warnings only go to
// stdout.
struct Case {
    const char* what;
    dicom::NameCharset charset;
    bool worklistValues;
};

class Validators : public ::testing::TestWithParam<Case> {};

TEST_P(Validators, EveryObjectHasNoErrorAndTheStudyAgrees)
{
    const Case& c = GetParam();
    dicom::StudyInput input = sampleStudy(dicom::newUid(QString()));
    QImage grey = gradientPicture(160, 120).convertToFormat(QImage::Format_Grayscale8);
    // The null QImage leaves this picture only its JPEG bytes, so the object has to be made from
    // the stored stream, here a grey one.
    input.pictures.append({QImage(), jpeg::encode(grey, 90)});
    if (c.worklistValues) {
        // Without a typed date, the string below is the one birth date this branch sets, and
        // 0010,0030 is compared with it.
        input.birthDate = QDate();
        input.exam.birthDate = QStringLiteral("19790203");
        input.exam.personName = QStringLiteral("Zhang^San=张^三");
        input.exam.requestedProcedure = QStringLiteral("腹部超声");
    } else {
        input.birthDate = QDate();
        input.exam.accessionNumber.clear();
        input.exam.referrer.clear();
    }
    QTemporaryDir dir;
    QString error;
    const auto files = dicom::buildStudyFiles(input, {c.charset, QString()}, dir.filePath(QStringLiteral("out")), &error);
    ASSERT_TRUE(files) << error.toStdString();
    // The fixed count keeps the loop from passing merely because an object was not written.
    ASSERT_EQ(files->size(), 4);
    QStringList paths;
    for (const dicom::StudyFile& file : *files) {
        paths << file.path;
        const Verdict verdict = verifyIod(file.path);
        // Comes before the look at the errors: a checker that never started would also report
        // none.
        ASSERT_TRUE(verdict.ran) << verdict.output.toStdString();
        EXPECT_TRUE(verdict.errors.isEmpty()) << c.what << " " << file.sopClassUid.toStdString() << ":\n"
                                              << verdict.output.toStdString();
        for (const QString& warning : verdict.warnings)
            std::cout << "dciodvfy " << c.what << " " << file.sopClassUid.toStdString() << ": " << warning.toStdString() << '\n';
    }
    // Both encodings reach this branch with the same expected text, so the GB18030 row must read
    // back as the same characters.
    if (c.worklistValues) {
        // What the worklist gave goes as it gave it.
        const auto values = dumpAttributes(files->first().path, true);
        EXPECT_EQ(QString::fromUtf8(values.value("0010,0010")), QStringLiteral("Zhang^San=张^三"));
        EXPECT_EQ(values.value("0010,0030"), "19790203");
        EXPECT_EQ(QString::fromUtf8(values.value("0008,1030")), QStringLiteral("腹部超声"));
        // Not set in this test: the referrer comes from sampleStudy, and only the other branch
        // clears it.
        EXPECT_EQ(QString::fromUtf8(values.value("0008,0090")), QStringLiteral("李四"));
    }
    const Verdict study = verifyEntities(paths);
    ASSERT_TRUE(study.ran) << study.output.toStdString();
    EXPECT_TRUE(study.errors.isEmpty()) << study.output.toStdString();
    for (const QString& warning : study.warnings)
        std::cout << "dcentvfy " << c.what << ": " << warning.toStdString() << '\n';
}

INSTANTIATE_TEST_SUITE_P(Objects, Validators,
                         ::testing::Values(Case {"utf8-worklist", dicom::NameCharset::Utf8, true},
                                           Case {"gb18030-worklist", dicom::NameCharset::Gb18030, true},
                                           Case {"utf8-typed", dicom::NameCharset::Utf8, false}),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             // GoogleTest takes only letters, digits and underscores in a
                             // parameter name, so "utf8-worklist" becomes "utf8_worklist".
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

} // namespace
