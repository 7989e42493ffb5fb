// Test main shared by every test executable. Each test process runs with a fresh
// temporary HOME and working directory, so no test can read or write the user's own
// settings or the program folder.

#include "platform/tsan_child_processes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#ifdef QM_TEST_PROGRAM
#include "foundation/program_version.h"
#include "shell/application.h"
#endif

#ifdef QM_TEST_GUI
#include <QApplication>
#include <QCursor>
#include <QPoint>
#else
#include <QCoreApplication>
#endif

namespace
{

// A HOME and working directory below root, with the environment pointing at them.
void enterFolders(const std::filesystem::path &root)
{
    std::filesystem::create_directories(root / "home");
    std::filesystem::create_directories(root / "work");
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "home" / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "home" / ".local" / "share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "home" / ".cache").c_str(), 1);
    std::filesystem::current_path(root / "work");
#if defined(QM_TEST_GUI) && defined(QM_SOURCE_DIR)
    // The main window cannot start without the shipped presets in "settings" below the
    // program folder, which is the working directory.
    std::filesystem::create_directories(root / "work" / "settings");
    for (const auto &entry : std::filesystem::directory_iterator(QM_SOURCE_DIR "/resources/settings")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("velquinpp_v2_", 0) == 0)
            std::filesystem::copy_file(entry.path(), root / "work" / "settings" / name);
    }
#endif
}

std::filesystem::path makeSandbox()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmere-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    std::filesystem::path root(pattern);
    setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
#ifdef QM_TEST_KERNEL_CACHE
    // The OpenCL processor driver keeps compiled kernels below HOME; with a fresh HOME
    // per test process every device test would compile the kernel source again. Share
    // one cache in the build tree instead.
    setenv("POCL_CACHE_DIR", QM_TEST_KERNEL_CACHE, 0);
#endif
    enterFolders(root);
    return root;
}

// Where several tests share a process (a suite run as one), each test after the first
// gets folders of its own, as it would in a process of its own: nothing one test writes
// into the user folder or the working directory is seen by the next.
class FreshFoldersPerTest : public ::testing::EmptyTestEventListener
{
public:
    explicit FreshFoldersPerTest(std::filesystem::path root) : m_Root(std::move(root)) {}

    void OnTestStart(const ::testing::TestInfo &) override
    {
        if (m_iStarted++ == 0)
            return;
        m_Current = m_Root / ("test-" + std::to_string(m_iStarted));
        enterFolders(m_Current);
    }

    void OnTestEnd(const ::testing::TestInfo &) override
    {
        if (m_Current.empty())
            return;
        std::error_code ignored;
        std::filesystem::current_path(m_Root, ignored);
        std::filesystem::remove_all(m_Current, ignored);
        m_Current.clear();
    }

private:
    std::filesystem::path m_Root;
    std::filesystem::path m_Current;
    int m_iStarted = 0;
};

#ifdef QM_TEST_GUI
// The pointer is the process's, not a test's: where one test left it resting, the widgets
// of the next that come to lie under it get its enter, move and leave events. Each test
// starts with the pointer where a fresh process has it.
class FreshPointerPerTest : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &) override
    {
        if (!m_bRecorded) {
            m_Start = QCursor::pos();
            m_bRecorded = true;
        } else if (QCursor::pos() != m_Start) {
            QCursor::setPos(m_Start);
        }
    }

private:
    QPoint m_Start;
    bool m_bRecorded = false;
};
#endif

} // namespace

int main(int argc, char **argv)
{
    const std::filesystem::path sandbox = makeSandbox();
    int result = 0;
    {
#if defined(QM_TEST_PROGRAM)
        // The program's own application object and names, as its start builds them.
        HDRApplication app(argc, argv);
        QCoreApplication::setOrganizationName(QLatin1String(kOrganisationName));
        QCoreApplication::setApplicationName(QLatin1String(kProductName));
#elif defined(QM_TEST_GUI)
        QApplication app(argc, argv);
#else
        QCoreApplication app(argc, argv);
#endif
        ::testing::InitGoogleTest(&argc, argv);
        ::testing::UnitTest::GetInstance()->listeners().Append(new FreshFoldersPerTest(sandbox));
#ifdef QM_TEST_GUI
        ::testing::UnitTest::GetInstance()->listeners().Append(new FreshPointerPerTest);
#endif
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(sandbox, ignored);
    return result;
}
