/*
 * Checks the registry that passes project saving and loading on to every listed participant.
 * Constructing an IProject lists it in g_ProjectParticipants and destroying it takes it out, so
 * the tests steer the registry through object lifetimes. The Participant class notes each call in
 * a journal, and the tests compare that journal with the expected order. The registry is global,
 * so each test has to leave it empty for the next one.
 */
#include "foundation/project_participants.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace project_participants_test {

// Writes its name under its own prefix and records every call in one shared journal.
class Participant : public IProject
{
public:
    // The journal is borrowed, not owned, and must outlive the participant. The tests therefore
    // declare it first.
    Participant(std::string name, std::vector<std::string> *journal) : m_Name(std::move(name)), m_pJournal(journal) {}
    void SaveProject(QSettings *settings, QString dataFolder) override
    {
        m_pJournal->push_back("save " + m_Name + " " + dataFolder.toStdString());
        settings->setValue(QString::fromStdString(m_Name) + QStringLiteral("/Name"), QString::fromStdString(m_Name));
        if (onCall)
            onCall();
    }
    // Notes the name found in the settings, not m_Name, so the journal shows what was really read
    // back. Without a stored name the entry is just "load ".
    void LoadProject(QSettings *settings, QString) override
    {
        m_pJournal->push_back(
            "load " +
            settings->value(QString::fromStdString(m_Name) + QStringLiteral("/Name")).toString().toStdString());
        if (onCall)
            onCall();
    }
    // Optional hook, run after the call has been noted. It lets a test change the registry in the
    // middle of a walk.
    std::function<void()> onCall;

private:
    std::string m_Name;
    std::vector<std::string> *m_pJournal;
};

// Hands over the entries and leaves the journal empty, so each check sees only the calls since the
// previous one.
std::vector<std::string> Take(std::vector<std::string> &journal)
{
    return std::exchange(journal, {});
}

TEST(ProjectParticipants, SaveAndLoadWalkTheRegistrationOrder)
{
    // Later checks count the whole global list, so a participant left over from elsewhere would
    // spoil them.
    ASSERT_TRUE(g_ProjectParticipants.empty());
    std::vector<std::string> journal;
    auto series = std::make_unique<Participant>("series", &journal);
    auto dock = std::make_unique<Participant>("dock", &journal);
    auto crop = std::make_unique<Participant>("crop", &journal);
    ASSERT_EQ(g_ProjectParticipants.size(), 3u);

    QSettings project(QStringLiteral("project.quillmereProject"), QSettings::IniFormat);
    IProject::SaveAllParticipants(&project, QStringLiteral("project.quillmeredata"));
    EXPECT_EQ(Take(journal),
              (std::vector<std::string>{"save series project.quillmeredata", "save dock project.quillmeredata",
                                        "save crop project.quillmeredata"}));
    IProject::LoadAllParticipants(&project, QStringLiteral("project.quillmeredata"));
    EXPECT_EQ(Take(journal), (std::vector<std::string>{"load series", "load dock", "load crop"}));

    // Leaving the middle keeps the others in order; the next save skips it.
    dock.reset();
    IProject::SaveAllParticipants(&project, QStringLiteral("d"));
    EXPECT_EQ(Take(journal), (std::vector<std::string>{"save series d", "save crop d"}));
}

TEST(ProjectParticipants, RegistryHoldsEachObjectOnce)
{
    std::vector<std::string> journal;
    {
        Participant first("first", &journal);
        // The constructor has already listed the object; a second Register must not make it be
        // called twice.
        IProject::Register(&first);
        EXPECT_EQ(g_ProjectParticipants.size(), 1u);

        Participant outsider("outsider", &journal);
        // The destructor will try to remove the outsider once more at the end of the block, which
        // is why removing an unlisted object has to be harmless.
        IProject::Unregister(&outsider);
        EXPECT_EQ(g_ProjectParticipants.size(), 1u);
        IProject::Unregister(&outsider); // not listed any more: nothing happens
        EXPECT_EQ(g_ProjectParticipants, (std::vector<IProject *>{&first}));

        Participant copy(first); // a copy is a participant of its own
        EXPECT_EQ(g_ProjectParticipants, (std::vector<IProject *>{&first, &copy}));
    }
    EXPECT_TRUE(g_ProjectParticipants.empty());
}

TEST(ProjectParticipants, ParticipantDestroyedDuringTheWalkIsNotCalled)
{
    std::vector<std::string> journal;
    auto first = std::make_unique<Participant>("first", &journal);
    auto second = std::make_unique<Participant>("second", &journal);
    auto third = std::make_unique<Participant>("third", &journal);
    // Opening a project may close a window that is itself a participant.
    first->onCall = [&second] { second.reset(); };

    QSettings project(QStringLiteral("walk.quillmereProject"), QSettings::IniFormat);
    IProject::LoadAllParticipants(&project, QString());
    // Nothing was saved to this project, so the names are blank. Two entries for three
    // participants show that the walk passed over the destroyed one and still went on to the
    // third.
    EXPECT_EQ(Take(journal), (std::vector<std::string>{"load ", "load "}));
    EXPECT_EQ(g_ProjectParticipants.size(), 2u);
}

} // namespace project_participants_test
