#include "features/charge/proof_picker.h"

#include "support/wait.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ovra {
namespace {

using namespace Qt::StringLiterals;

std::optional<ProofProblem> problemOfPath(const QString &path) {
    SystemProofPicker picker;
    try {
        (void)test::waitFor(picker.fromPath(path));
    } catch (const ProofException &e) {
        return e.problem();
    }
    return std::nullopt;
}

// Files named like pictures that are not files to read whole: a FIFO nobody writes into would hold the read
// forever, a link to /dev/zero would never end. Both are refused at once, and nothing past the limit is read.
TEST(ProofPicker, OnlyRegularFilesOfBoundedSizeAreRead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(u"transferencia.png"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(problemOfPath(fifo), ProofProblem::unreadable);

    const QString zeros = dir.filePath(u"captura.jpg"_s);
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, zeros));
    EXPECT_EQ(problemOfPath(zeros), ProofProblem::unreadable);

    EXPECT_EQ(problemOfPath(dir.filePath(u"missing.png"_s)), ProofProblem::unreadable);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"carpeta.pdf"_s));
    EXPECT_EQ(problemOfPath(dir.filePath(u"carpeta.pdf"_s)), ProofProblem::unreadable);

    QFile big(dir.filePath(u"grande.pdf"_s));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(kProofMaxFileBytes + 1));
    big.close();
    EXPECT_EQ(problemOfPath(big.fileName()), ProofProblem::tooBig);

    // An ordinary picture still passes.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(dir.filePath(u"ok.png"_s), "PNG"));
    SystemProofPicker picker;
    const std::optional<ProofFile> proof = test::waitFor(picker.fromPath(dir.filePath(u"ok.png"_s)));
    ASSERT_TRUE(proof.has_value());
    EXPECT_EQ(proof->mime, u"image/jpeg"_s);
    EXPECT_EQ(proof->name, u"ok.jpg"_s);
}

}  // namespace
}  // namespace ovra
