// A database file that another program holds, or that sits in a folder the register may not write: each is told
// apart from a damaged file, and a passing lock does not keep the store failing.

#include "db_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace ovra::test {
namespace {

DbError failureOf(QCoro::Task<std::optional<QString>> task) {
    try {
        (void)await(std::move(task));
    } catch (const DbError &error) {
        return error;
    }
    ADD_FAILURE() << "the operation went through";
    return DbError(0, "");
}

// ---- Another program holds the file ----

// The sqlite3 shell on the file, holding it exclusively (it wrote under an exclusive lock, which stays until it quits).
class Holder {
public:
    explicit Holder(const QString &path) {
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (shell.isEmpty()) {
            ADD_FAILURE() << "the sqlite3 shell is missing (scripts/setup.sh installs it)";
            return;
        }
        process_.start(shell, {path});
        process_.write(
            "PRAGMA locking_mode=EXCLUSIVE;\n"
            "INSERT INTO kv_entries (key, value) VALUES ('held_by', 'the other program');\n"
            "SELECT 'held';\n");
        QByteArray out;
        while (!out.contains("held") && process_.waitForReadyRead(10000)) out += process_.readAllStandardOutput();
        held_ = out.contains("held");
        if (!held_)
            ADD_FAILURE() << "the other program did not take the file: "
                          << process_.readAllStandardError().toStdString();
    }
    ~Holder() { release(); }
    void release() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.closeWriteChannel();  // the shell quits at the end of its input, and lets go of the file
        if (!process_.waitForFinished(10000)) process_.kill();
    }
    [[nodiscard]] bool held() const { return held_; }

private:
    QProcess process_;
    bool held_ = false;
};

TEST_F(DbTest, FileHeldByAnotherProgramIsToldAsSuchAndOpensOnceItIsLetGo) {
    await(db->setKv("k", "v"));
    db.reset();
    Holder holder(path);
    ASSERT_TRUE(holder.held());

    db = std::make_unique<PosDatabase>(PosDatabase::Options{
        .path = path, .tempDirectory = dir.filePath(QStringLiteral("tmp")), .now = {}, .busyTimeoutMs = 200});
    const DbError first = failureOf(db->getKv("k"));
    EXPECT_EQ(first.kind(), DbError::Kind::locked) << first.what();
    EXPECT_NE(std::string(first.what()).find("Another program holds the database file " + path.toStdString()),
              std::string::npos)
        << first.what();
    // Still held: told the same way again, never as damaged.
    EXPECT_EQ(failureOf(db->getKv("k")).kind(), DbError::Kind::locked);

    holder.release();
    EXPECT_EQ(await(db->getKv("k")), QString("v"));
    EXPECT_EQ(await(db->getKv("held_by")), QString("the other program"));
    await(db->setKv("k", "w"));
    EXPECT_EQ(await(db->getKv("k")), QString("w"));
}

// ---- A folder that cannot be written ----

// Acts, on this thread and on the threads it starts meanwhile, without the rights that let root write anywhere, so
// that a folder's permission bits hold even when the tests run as root.
class WithoutOverrideRights {
public:
    WithoutOverrideRights() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        ok_ = syscall(SYS_capget, &header_, saved_) == 0;
        if (!ok_) return;
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, saved_, sizeof(saved_));
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        ok_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutOverrideRights() {
        if (ok_) syscall(SYS_capset, &header_, saved_);
    }
    [[nodiscard]] bool ok() const { return ok_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool ok_ = false;
};

struct ReadOnlyCase {
    const char *name;
    bool fileExists;  // a store made earlier in the folder, or none yet
};

class ReadOnlyFolder : public DbTest, public ::testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(ReadOnlyFolder, SaysSoAndNamesTheFolder) {
    const QString folder = dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = QDir(folder).filePath(PosDatabase::fileName());
    if (GetParam().fileExists) {
        PosDatabase earlier(PosDatabase::Options{.path = file, .tempDirectory = {}, .now = {}});
        await(earlier.setKv("k", "v"));
    }
    const QStringList before = QDir(folder).entryList(QDir::Files);
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                                  QFile::ReadOther | QFile::ExeOther));
    {
        WithoutOverrideRights asPlainUser;
        ASSERT_TRUE(asPlainUser.ok());
        PosDatabase store(PosDatabase::Options{.path = file, .tempDirectory = {}, .now = {}});
        const DbError error = failureOf(store.getKv("k"));
        EXPECT_EQ(error.kind(), DbError::Kind::readOnly) << error.what();
        EXPECT_EQ(error.folder(), folder);
        EXPECT_NE(std::string(error.what()).find("The data folder " + folder.toStdString()), std::string::npos)
            << error.what();
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), before);
}

INSTANTIATE_TEST_SUITE_P(Db, ReadOnlyFolder,
                         ::testing::Values(ReadOnlyCase{"new_store", false}, ReadOnlyCase{"existing_store", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Damaged files keep their kind ----

TEST_F(DbTest, FileThatIsNotADatabaseIsDamagedAndStaysSo) {
    db.reset();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("not a database\n").repeated(400));
    }
    reopen();
    const DbError first = failureOf(db->getKv("k"));
    EXPECT_EQ(first.kind(), DbError::Kind::damaged) << first.what();
    EXPECT_EQ(std::string(failureOf(db->getKv("k")).what()), std::string(first.what()));
}

}  // namespace
}  // namespace ovra::test
