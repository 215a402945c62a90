// UIDs: what is valid, roots the settings may hold, new UIDs under a root
// or in the 2.25 form, and study UIDs derived the same way every time.
#include "dicom/dicom_uid.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace wolan::dicom;

namespace {

TEST(DicomUid, ValidUids)
{
    // A component that is just "0" is valid, as in "2.25.0" and "1.0.3"; the list below refuses a
    // zero in front of other digits, as in "1.02".
    for (const char* uid : {"1.2.840.10008.1.2", "2.25.0", "0", "1.0.3", "9"})
        EXPECT_TRUE(isValidUid(QString::fromLatin1(uid))) << uid;
    for (const char* uid : {"", "1..2", ".1.2", "1.2.", "1.02", "1.2a", "1 .2", "1.2 "})
        EXPECT_FALSE(isValidUid(QString::fromLatin1(uid))) << uid;
    // The limit from both sides: 2 + 62 = 64 characters pass, 2 + 63 = 65 do not.
    EXPECT_TRUE(isValidUid(QStringLiteral("1.") + QString(62, QLatin1Char('1'))));
    EXPECT_FALSE(isValidUid(QStringLiteral("1.") + QString(63, QLatin1Char('1'))));
}

TEST(DicomUid, RootsTheSettingsMayHold)
{
    QString error;
    EXPECT_TRUE(isValidUidRoot(QStringLiteral("1.2.826.0.1.3680043.9.7433"), &error));
    EXPECT_FALSE(isValidUidRoot(QString(), &error));
    // An empty root is refused without a message, unlike the malformed roots below, which must
    // each give one.
    EXPECT_TRUE(error.isEmpty());
    for (const QString& root : {QStringLiteral("1.2.3."), QStringLiteral("1.2.03"), QStringLiteral("abc"),
                                QStringLiteral("1.") + QString(kMaxUidRootLength - 1, QLatin1Char('1'))}) {
        // Cleared for each root, so a message left by the previous one cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(isValidUidRoot(root, &error)) << root.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(DicomUid, NewUidsAreValidUniqueAndUnderTheRoot)
{
    // 2 + (kMaxUidRootLength - 2) characters, exactly the longest root allowed; the refused root
    // in the test above is one character longer.
    const QString longestRoot = QStringLiteral("1.") + QString(kMaxUidRootLength - 2, QLatin1Char('2'));
    ASSERT_TRUE(isValidUidRoot(longestRoot));
    for (const QString& root : {QString(), QStringLiteral("1.2.826.0.1.3680043.9.7433"), longestRoot,
                                QStringLiteral("1.02")}) {
        SCOPED_TRACE(root.toStdString());
        // The empty root and "1.02" are not valid roots, so their UIDs are expected under "2.25."
        // instead; newUid must still give a valid UID for them.
        const bool usesRoot = isValidUidRoot(root);
        QSet<QString> seen;
        for (int i = 0; i < 2000; ++i) {
            const QString uid = newUid(root);
            ASSERT_TRUE(isValidUid(uid)) << uid.toStdString();
            EXPECT_TRUE(uid.startsWith((usesRoot ? root : QStringLiteral("2.25")) + QLatin1Char('.')));
            seen.insert(uid);
        }
        EXPECT_EQ(seen.size(), 2000);
    }
    // The longest root leaves just enough room for the generated part, so the UID comes out at
    // exactly the maximum length.
    EXPECT_EQ(newUid(longestRoot).size(), kMaxUidLength);
}

TEST(DicomUid, DerivedStudyUidsFollowTheIdentity)
{
    for (const QString& root : {QString(), QStringLiteral("1.2.826.0.1.3680043.9.7433")}) {
        SCOPED_TRACE(root.toStdString());
        const QString first = derivedStudyUid(root, "examination 1");
        EXPECT_TRUE(isValidUid(first));
        EXPECT_TRUE(first.startsWith((root.isEmpty() ? QStringLiteral("2.25") : root) + QLatin1Char('.')));
        // The same root and identity must give the same UID again, while another identity under
        // that root must give a different one.
        EXPECT_EQ(derivedStudyUid(root, "examination 1"), first);
        EXPECT_NE(derivedStudyUid(root, "examination 2"), first);
    }
    // The identity alone does not decide the UID: "x" without a root starts with "2.25.", and
    // under the root it starts with "1.2.3.".
    EXPECT_NE(derivedStudyUid(QString(), "x"), derivedStudyUid(QStringLiteral("1.2.3"), "x"));
}

} // namespace
