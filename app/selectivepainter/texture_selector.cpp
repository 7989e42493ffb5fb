/*
 * Lets the user pick, load, save and delete single painter textures and handle the whole set. A
 * thumbnail's grid position plus PainterTextures::kFirstId is its slot id; clicks and overlay
 * buttons arrive with the position, and PainterTextures does the file work. Handlers that change
 * textures call Update(), which reads the slots anew, redraws the thumbnails and then refreshes
 * the database buttons. A choice leaves the page as SigTextureSelect followed by SigClose. A
 * single-shot timer, restarted by its own handler, fades empty slots while the pointer is on the
 * create button.
 */
#include "selectivepainter/texture_selector.h"

#include "addons/painter_textures.h"
#include "core/engine_state.h"
#include "files/image_file_reading.h"
#include "foundation/GUI/hide_capsules.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/Helper/atomic_files.h"
#include "selectivepainter/thumbnails.h"

#include <QBoxLayout>
#include <QEnterEvent>
#include <QGridLayout>
#include <QIcon>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

constexpr int kSelectorSlots = PainterTextures::kCount;
// The fade from 1 down to 0.1 takes five ticks of 25 ms: 0.8, 0.6, 0.4, 0.2 and then 0.1, the last
// step being cut short at the target.
constexpr int kSelectorDimStepMs = 25;
constexpr float kSelectorDimLow = 0.1f;
constexpr float kSelectorDimStep = 0.2f;
// Time the set buttons stay after the pointer has left the controls; coming back within it keeps
// them.
constexpr int kSelectorHideDelayMs = 500;
// Used by the grid layout and by UpdateThumbnailSizes(), which must reckon with the same gap or
// the grid outgrows the page.
constexpr int kSelectorGridSpacing = 5;

// Flushed line by line, so that the log is complete up to the last event even when stdout is
// redirected and therefore buffered.
void selectorLog(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// A name the icon theme does not know gives a null icon, and the button then shows without a
// picture.
QIcon selectorIcon(const char *name)
{
    return QIcon::fromTheme(QString::fromLatin1(name));
}

} // namespace

// ---- Database controls

CSePa_TextureDatabaseControls::CSePa_TextureDatabaseControls(CSePa_Selector *selector, QWidget *parent)
    : QWidget(parent), m_pSelector(selector), m_pHideTimer(new QTimer(this))
{
    // The selector must not be null: CreateControls() connects to it and asks it for
    // HasTextures(). It may still be in its own constructor, since its flag has its initial value
    // by then.
    m_pHideTimer->setSingleShot(true);
    m_pHideTimer->setInterval(kSelectorHideDelayMs);
    connect(m_pHideTimer, &QTimer::timeout, this, &CSePa_TextureDatabaseControls::OnHideSetControls);
    CreateControls();
}

void CSePa_TextureDatabaseControls::CreateControls()
{
    const int height = GUI::ScaledSize(34, 1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // The database button is alone in its capsule and stays selected for good; it is only enabled
    // and disabled, while the set buttons come and go.
    auto *databaseCapsule = new GUI::CPushButtonHideCapsule(this);
    m_pDatabaseButton = new GUI::CPushButton(tr("Texturdatenbank"), databaseCapsule);
    m_pDatabaseButton->setObjectName(QStringLiteral("TextureDatabaseButton"));
    m_pDatabaseButton->setFixedSize(int(float(GUI::ScaledSize(76, 1)) * 2.5f), height);
    m_pDatabaseButton->setIcon(selectorIcon("SP_tdb"));
    m_pDatabaseButton->setToolTip(GUI::ToolTipHtml(tr("tooltip Selective Painter Window Texture Database Controls")));
    databaseCapsule->SelectObject(databaseCapsule->AddObject(m_pDatabaseButton));
    connect(m_pDatabaseButton, &QPushButton::clicked, this, &CSePa_TextureDatabaseControls::OnShowSetControls);
    layout->addWidget(databaseCapsule, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addSpacing(height / 2);

    struct SetButton {
        GUI::CPushButtonHideCapsule **capsule;
        const char *objectName, *icon, *disabledIcon;
        QString tooltip;
        void (CSePa_Selector::*slot)();
    };
    // Each entry carries the address of the member that takes its capsule, so the loop can store
    // the capsule and also recognise the create entry, which gets a gap before it and the enter
    // and leave signals for the fade.
    const SetButton buttons[] = {
        {&m_pLoadCapsule, "TextureLoadSetButton", "SP_tdb_load", "SP_tdb_load_disabled",
         tr("tooltip Selective Painter Window Texture Load Database"), &CSePa_Selector::OnLoadSet},
        {&m_pSaveCapsule, "TextureSaveSetButton", "SP_tdb_save", "SP_tdb_save_disabled",
         tr("tooltip Selective Painter Window Texture Save Database"), &CSePa_Selector::OnSaveSet},
        {&m_pResetCapsule, "TextureResetSetButton", "SP_tdb_default", "SP_tdb_default_disabled",
         tr("tooltip Selective Painter Window Texture Reset Database"), &CSePa_Selector::OnResetSet},
        {&m_pCreateCapsule, "TextureCreateSetButton", "SP_tdb_create", "SP_tdb_create_disabled",
         tr("tooltip Selective Painter Window Texture Create Database"), &CSePa_Selector::OnCreateSet},
    };
    for (const SetButton &entry : buttons) {
        if (entry.capsule == &m_pCreateCapsule)
            layout->addSpacing(height / 2);
        auto *capsule = new GUI::CPushButtonHideCapsule(this);
        auto *button = new GUI::CPushButton(capsule);
        button->setObjectName(QString::fromLatin1(entry.objectName));
        button->setFixedSize(2 * height, height);
        button->SetIcons(selectorIcon(entry.icon), selectorIcon(entry.disabledIcon));
        button->setToolTip(GUI::ToolTipHtml(entry.tooltip));
        // The capsule's first and sole object, hence the index 0 in UpdateControls().
        capsule->AddObject(button);
        connect(button, &QPushButton::clicked, m_pSelector, entry.slot);
        if (entry.capsule == &m_pCreateCapsule) {
            connect(button, &GUI::CPushButton::SigEnter, m_pSelector, &CSePa_Selector::OnEnterCreateSetButton);
            connect(button, &GUI::CPushButton::SigLeave, m_pSelector, &CSePa_Selector::OnLeaveCreateSetButton);
        }
        *entry.capsule = capsule;
        layout->addWidget(capsule);
    }
    // Has to wait until the loop has filled all four capsule members, as it dereferences each of
    // them.
    UpdateControls();
}

// Brings every button in line with m_bSetShown and the selector's texture flag. Loading is the one
// set action offered on an empty set.
void CSePa_TextureDatabaseControls::UpdateControls()
{
    m_pDatabaseButton->setEnabled(!m_bSetShown);
    const bool hasTextures = m_pSelector->HasTextures();
    const struct {
        GUI::CPushButtonHideCapsule *capsule;
        bool enabled;
    } capsules[] = {{m_pLoadCapsule, true},
                    {m_pSaveCapsule, hasTextures},
                    {m_pResetCapsule, hasTextures},
                    {m_pCreateCapsule, hasTextures}};
    for (const auto &entry : capsules) {
        // Index 0 is the capsule's button, -1 selects none.
        entry.capsule->SelectObject(m_bSetShown ? 0 : -1);
        // The capsule enables what it shows; a set without textures has nothing to save,
        // reset or fill from.
        entry.capsule->GetObject(0)->setEnabled(m_bSetShown && entry.enabled);
    }
}

// Called by a click on the database button. That button is disabled from here until the set
// buttons are hidden again.
void CSePa_TextureDatabaseControls::OnShowSetControls()
{
    m_bSetShown = true;
    UpdateControls();
}

// The timer also ends here when the set buttons were never opened; setting the flag to false again
// then changes nothing.
void CSePa_TextureDatabaseControls::OnHideSetControls()
{
    m_bSetShown = false;
    UpdateControls();
}

// Moving from the controls onto one of their buttons sends them no leave event, so the countdown
// runs only while the pointer is really outside.
void CSePa_TextureDatabaseControls::enterEvent(QEnterEvent *event)
{
    if (m_pHideTimer->isActive())
        m_pHideTimer->stop();
    QWidget::enterEvent(event);
}

void CSePa_TextureDatabaseControls::leaveEvent(QEvent *event)
{
    // A countdown already under way is not restarted.
    if (!m_pHideTimer->isActive())
        m_pHideTimer->start();
    QWidget::leaveEvent(event);
}

// Each showing starts with the set buttons hidden; a countdown left from the previous showing must
// not run into this one.
void CSePa_TextureDatabaseControls::showEvent(QShowEvent *event)
{
    m_pHideTimer->stop();
    m_bSetShown = false;
    UpdateControls();
    QWidget::showEvent(event);
}

// ---- Close control

CSePa_TextureGeneralControls::CSePa_TextureGeneralControls(CSePa_Selector *selector, QWidget *parent)
    : QWidget(parent), m_pSelector(selector)
{
    CreateControls();
}

// The button goes to the selector's OnClose(), which confirms the selected slot before the page
// closes, rather than straight to SigClose.
void CSePa_TextureGeneralControls::CreateControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *capsule = new GUI::CPushButtonHideCapsule(this);
    m_pCloseButton = new QPushButton(tr("Schließen"), capsule);
    m_pCloseButton->setObjectName(QStringLiteral("TextureSelectorCloseButton"));
    m_pCloseButton->setFixedSize(int(float(GUI::ScaledSize(76, 1)) * 2.5f), GUI::ScaledSize(34, 1));
    m_pCloseButton->setToolTip(GUI::ToolTipHtml(tr("tooltip Selective Painter Window Texture Close Selector")));
    capsule->SelectObject(capsule->AddObject(m_pCloseButton));
    connect(m_pCloseButton, &QPushButton::clicked, m_pSelector, &CSePa_Selector::OnClose);
    layout->addWidget(capsule, 0, Qt::AlignLeft | Qt::AlignVCenter);
}

// ---- Selector

CSePa_Selector::CSePa_Selector(QWidget *parent) : QWidget(parent), m_pDimTimer(new QTimer(this))
{
    // The grid is the smallest square that holds all slots: the root of 64 is 8, so 8 columns and
    // 8 rows. UpdateDimming() counts on the square shape when it works out the corners.
    m_iColumns = int(std::lround(std::ceil(std::sqrt(double(kSelectorSlots)))));
    m_iRows = m_iColumns;
    // Single shot, because OnDimTimeot() decides after each step whether another is due.
    m_pDimTimer->setSingleShot(true);
    m_pDimTimer->setInterval(kSelectorDimStepMs);
    connect(m_pDimTimer, &QTimer::timeout, this, &CSePa_Selector::OnDimTimeot);

    auto *layout = new QVBoxLayout(this);
    auto *grid = new QWidget(this);
    grid->setObjectName(QStringLiteral("TextureGrid"));
    auto *gridLayout = new QGridLayout(grid);
    gridLayout->setSpacing(kSelectorGridSpacing);
    // The grid widget takes exactly the size its thumbnails need, so UpdateThumbnailSizes() alone
    // decides how large it is.
    gridLayout->setSizeConstraint(QLayout::SetFixedSize);
    for (int row = 0; row < m_iRows; ++row)
        for (int column = 0; column < m_iColumns; ++column) {
            // Positions run row by row and match the order in m_Thumbnails: row 2, column 3 is
            // position 19, which is slot 819.
            const int position = row * m_iColumns + column;
            auto *thumbnail = new CSePa_TextureThumbnail(grid);
            thumbnail->setObjectName(QStringLiteral("TextureThumbnail_%1").arg(position));
            m_Thumbnails.push_back(thumbnail);
            gridLayout->addWidget(thumbnail, row, column);
            // A press on an overlay button never reaches the base button, so it does not lead to a
            // release here and selects nothing.
            connect(thumbnail, &QAbstractButton::released, this, [this, position] { OnTextureSelect(position); });
            connect(thumbnail, &CSePa_TextureThumbnail::SigLoad, this, [this, position] { OnTextureLoad(position); });
            connect(thumbnail, &CSePa_TextureThumbnail::SigSave, this, [this, position] { OnTextureSave(position); });
            connect(thumbnail, &CSePa_TextureThumbnail::SigDelete, this,
                    [this, position] { OnTextureDelete(position); });
        }
    layout->addWidget(grid, 1, Qt::AlignCenter);

    auto *bottom = new QHBoxLayout();
    bottom->setContentsMargins(0, 0, 0, 0);
    // Created with the selector as both target and parent, so Qt deletes the controls along with
    // the page.
    m_pDatabaseControls = new CSePa_TextureDatabaseControls(this, this);
    m_pGeneralControls = new CSePa_TextureGeneralControls(this, this);
    // Four equal stretches, two of them in the middle, split the spare width into a quarter, a
    // half and a quarter around the two controls.
    bottom->addStretch();
    bottom->addWidget(m_pDatabaseControls, 0, Qt::AlignBottom);
    bottom->addStretch();
    bottom->addStretch();
    bottom->addWidget(m_pGeneralControls, 0, Qt::AlignBottom);
    bottom->addStretch();
    layout->addLayout(bottom);
}

// Null for a position outside the grid, so callers have to check.
CSePa_TextureThumbnail *CSePa_Selector::Thumbnail(int position) const
{
    return IsPosition(position) ? m_Thumbnails[size_t(position)] : nullptr;
}

void CSePa_Selector::Update()
{
    // The colour is packed as 0xRRGGBB: 0x102030 becomes rgb(16, 32, 48).
    const int frame = MP_UI_GetFrameColor(1);
    const QString frameStyle = QStringLiteral("QWidget { border-color: rgb( %1, %2, %3 ); }")
                                   .arg((frame >> 16) & 0xFF)
                                   .arg((frame >> 8) & 0xFF)
                                   .arg(frame & 0xFF);
    // Collected anew over all slots and read by UpdateControls() below, which is why that call
    // comes last.
    m_bHasTextures = false;
    for (int i = 0; i < int(m_Thumbnails.size()); ++i) {
        CSePa_TextureThumbnail *thumbnail = m_Thumbnails[size_t(i)];
        const int slot = PainterTextures::kFirstId + i;
        // Takes back any dimming on the thumbnails but leaves m_fDimOpacity as it is; a caller in
        // the middle of a fade has to call UpdateDimming() afterwards.
        thumbnail->SetOpacity(1.0f);
        const bool exists = PainterTextures::Exists(slot);
        m_bHasTextures = m_bHasTextures || exists;
        const QString style = exists ? frameStyle : QString();
        // Setting a style sheet makes Qt polish the widget again even when the text is the same,
        // so an unchanged one is skipped.
        if (thumbnail->styleSheet() != style)
            thumbnail->setStyleSheet(style);
        thumbnail->SetHasTexture(exists);
        // Draws the slot again even if the thumbnail already shows it, since its texture may have
        // changed. With no selection, -1 equals no slot id.
        thumbnail->SetTexture(slot, slot == m_iSelectedSlot);
        thumbnail->setEnabled(true);
    }
    m_pDatabaseControls->UpdateControls();
}

void CSePa_Selector::HideThumbnailButtons()
{
    for (CSePa_TextureThumbnail *thumbnail : m_Thumbnails)
        thumbnail->ResetButtons();
}

void CSePa_Selector::UpdateDimming()
{
    // Positions 0, 7, 56 and 63 in the 8 x 8 grid. They stay at full opacity even when empty.
    const int corners[] = {0, m_iRows - 1, (m_iRows - 1) * m_iColumns, m_iRows * m_iColumns - 1};
    for (int i = 0; i < int(m_Thumbnails.size()) && i < kSelectorSlots; ++i) {
        const bool source = PainterTextures::Exists(PainterTextures::kFirstId + i) ||
                            std::find(std::begin(corners), std::end(corners), i) != std::end(corners);
        // SetOpacity repaints only a thumbnail whose opacity changes.
        m_Thumbnails[size_t(i)]->SetOpacity(source ? 1.0f : m_fDimOpacity);
    }
}

// The slot is announced before the page closes. A position outside the grid only closes it.
void CSePa_Selector::OnTextureSelect(int iIdx)
{
    selectorLog(QStringLiteral("CSePa_Selector::OnTextureSelect() -> %1").arg(iIdx));
    if (IsPosition(iIdx))
        emit SigTextureSelect(PainterTextures::kFirstId + iIdx);
    emit SigClose();
}

// Cancelling the file dialog ends the call with the overlay buttons still open; after an attempt
// they are hidden, whether it worked or not.
void CSePa_Selector::OnTextureLoad(int iIdx)
{
    selectorLog(QStringLiteral("CSePa_Selector::OnTextureLoad() -> %1").arg(iIdx));
    if (!IsPosition(iIdx))
        return;
    const QString path = SelectImageFileToLoad(this, ProgramImageFileFilter(), QString());
    if (path.isEmpty())
        return;
    const int slot = PainterTextures::kFirstId + iIdx;
    selectorLog(QStringLiteral("CSePa_Selector::OnTextureLoad() -> Index: %1 / %2").arg(slot).arg(path));
    // 0 means the slot has its new texture and the grid is read anew; -1 and -2 are reported as an
    // unreadable picture, -3 as a texture file that could not be written. Other results pass
    // without a message.
    const int result = PainterTextures::CreateFromImageAsking(path, slot);
    if (result == 0)
        Update();
    else if (result == -1 || result == -2)
        // The slot keeps the texture it had.
        GUI::Critical(this, tr("Textur erzeugen"), tr("Die Bilddatei konnte nicht geladen werden: %1").arg(path),
                      tr("Ok"));
    else if (result == -3)
        GUI::Critical(this, tr("Textur erzeugen"),
                      tr("Die Texturdatei konnte nicht geschrieben werden: %1")
                          .arg(Helper::FileWrittenFor(PainterTextures::FilePath(slot))),
                      tr("Ok"));
    HideThumbnailButtons();
}

// Saving changes no slot, so neither Update() nor the hiding of the overlay buttons follows.
void CSePa_Selector::OnTextureSave(int iIdx)
{
    selectorLog(QStringLiteral("CSePa_Selector::OnTextureSave() -> %1").arg(iIdx));
    if (!IsPosition(iIdx))
        return;
    const int slot = PainterTextures::kFirstId + iIdx;
    selectorLog(QStringLiteral("CSePa_Selector::OnTextureSave() -> Index: %1").arg(slot));
    const int result = PainterTextures::SaveAsImage(QString(), slot, this);
    if (result == -1 || result == -2)
        GUI::Critical(this, tr("Textur als Bilddatei speichern"),
                      tr("Die Textur konnte nicht als Bilddatei gespeichert werden."), tr("Ok"));
}

void CSePa_Selector::OnTextureDelete(int iIdx)
{
    selectorLog(QStringLiteral("CSePa_Selector::OnTextureDelete() -> %1").arg(iIdx));
    if (!IsPosition(iIdx))
        return;
    const int slot = PainterTextures::kFirstId + iIdx;
    selectorLog(QStringLiteral("CSePa_Selector::OnTextureDelete() -> Index: %1").arg(slot));
    // Only a successful removal calls for new thumbnails. Reload() goes first, because Update()
    // takes what it shows from PainterTextures.
    if (PainterTextures::Remove(slot) == 0) {
        PainterTextures::Reload();
        Update();
    }
    HideThumbnailButtons();
}

// The question comes before the file dialog, so a refusal ends the matter without one.
void CSePa_Selector::OnLoadSet()
{
    selectorLog(QStringLiteral("CSePa_Selector::OnLoadSet()"));
    if (!GUI::SecurityQuery(this, tr("Texturdatenbank laden"),
                            tr("Soll die aktuelle Texturdatenbank wirklich ersetzt werden?"), tr("Ja"), tr("Nein"),
                            m_bHasTextures, false))
        return;
    const QString path = PainterTextures::AskDatabaseNameToLoad(this);
    if (path.isEmpty())
        return;
    // A file that is not a whole texture database is refused before any texture of the
    // set is touched: the set stays as it was.
    QString cause;
    const int result = PainterTextures::LoadDatabase(path, this, &cause);
    if (result == -1) {
        GUI::Critical(this, tr("Texturdatenbank laden"),
                      tr("Die Datei ist keine lesbare Texturdatenbank: %1").arg(path), tr("Ok"));
        return;
    }
    // The textures written before the failure have replaced theirs; the set shows them.
    if (result == -3)
        GUI::Critical(this, tr("Texturdatenbank laden"),
                      tr("Die Texturen der Datenbank konnten nicht alle gespeichert werden; die Texturdatenbank "
                         "wurde nur teilweise übernommen.") +
                          QStringLiteral("\n\n") + cause,
                      tr("Ok"));
    // Reached after a full and after a partial load alike, as both have replaced textures.
    Update();
    HideThumbnailButtons();
}

void CSePa_Selector::OnSaveSet()
{
    selectorLog(QStringLiteral("CSePa_Selector::OnSaveSet()"));
    const QString path = PainterTextures::AskDatabaseNameToSave(this);
    // An empty path means the dialog was cancelled, and the test then stops before SaveDatabase().
    // The cause lives through the whole statement, so the message can quote it.
    if (QString cause; !path.isEmpty() && PainterTextures::SaveDatabase(path, this, &cause) != 0)
        GUI::Critical(this, tr("Texturdatenbank speichern"), GUI::WriteFailureText(path, cause), tr("Ok"));
}

void CSePa_Selector::OnResetSet()
{
    selectorLog(QStringLiteral("CSePa_Selector::OnResetSet()"));
    if (!GUI::SecurityQuery(this, tr("Texturdatenbank zurücksetzen"),
                            tr("Soll die aktuelle Texturdatenbank wirklich zurückgesetzt werden?"), tr("Ja"),
                            tr("Nein"), true, false))
        return;
    // The slots are emptied and the store read anew before Update() asks which textures exist.
    PainterTextures::RemoveAll();
    PainterTextures::Reload();
    Update();
    HideThumbnailButtons();
}

void CSePa_Selector::OnCreateSet()
{
    selectorLog(QStringLiteral("CSePa_Selector::OnCreateSet()"));
    if (!GUI::SecurityQuery(this, tr("Texturdatenbank erzeugen"),
                            tr("Soll die Texturdatenbank wirklich erzeugt werden?"), tr("Ja"), tr("Nein"), true, false))
        return;
    // A negative result is reported, yet the code goes on, because textures written before the
    // failure are to be shown.
    if (PainterTextures::CreateSet() < 0)
        GUI::Critical(this, tr("Texturdatenbank erzeugen"),
                      tr("Nicht alle Texturdateien konnten geschrieben werden: %1").arg(PainterTextures::Folder()),
                      tr("Ok"));
    Update();
    // Update() has just set all thumbnails to opacity 1. The pointer may still rest on the create
    // button, so the slots that are still empty get the current dim value back.
    UpdateDimming();
    HideThumbnailButtons();
}

// One step of the fade: moves the opacity by 0.2 towards the target, applies it and orders the
// next tick.
void CSePa_Selector::OnDimTimeot()
{
    // The comparison is exact on purpose: a step that would reach or pass the target assigns the
    // target itself. This return also ends the chain of ticks.
    if (m_fDimOpacity == m_fDimTarget)
        return;
    if (m_fDimOpacity > m_fDimTarget)
        m_fDimOpacity =
            m_fDimOpacity - kSelectorDimStep <= m_fDimTarget ? m_fDimTarget : m_fDimOpacity - kSelectorDimStep;
    else
        m_fDimOpacity =
            m_fDimOpacity + kSelectorDimStep >= m_fDimTarget ? m_fDimTarget : m_fDimOpacity + kSelectorDimStep;
    UpdateDimming();
    update();
    m_pDimTimer->start();
}

// Only the target changes, so a fade under way turns round where it stands: left at 0.4, it goes
// back over 0.6 and 0.8 to 1.
void CSePa_Selector::OnEnterCreateSetButton()
{
    selectorLog(QStringLiteral("CSePa_Selector::OnEnterCreateSetButton()"));
    m_fDimTarget = kSelectorDimLow;
    if (!m_pDimTimer->isActive())
        m_pDimTimer->start();
}

void CSePa_Selector::OnLeaveCreateSetButton()
{
    selectorLog(QStringLiteral("CSePa_Selector::OnLeaveCreateSetButton()"));
    m_fDimTarget = 1.0f;
    if (!m_pDimTimer->isActive())
        m_pDimTimer->start();
}

// Closing keeps the current choice by announcing it once more; without a selected slot the page
// just closes.
void CSePa_Selector::OnClose()
{
    selectorLog(QStringLiteral("CSePa_Selector::OnClose()"));
    if (m_iSelectedSlot >= 0)
        emit SigTextureSelect(m_iSelectedSlot);
    emit SigClose();
}

// Finds the largest square side with which all rows and columns fit above the bottom controls.
// While the page has no usable area the thumbnails keep their size.
void CSePa_Selector::UpdateThumbnailSizes()
{
    const int bottomBar = int(std::lround(2.0 * GUI::ScaledSize(34, 1)));
    const int width = contentsRect().width();
    const int height = contentsRect().height() - bottomBar;
    if (width <= 0 || height <= 0)
        return;
    // With an area of 900 x 700 and a bar of 68, the cells are 900 / 8 = 112 wide and 632 / 8 = 79
    // high; 79 less the gap of 5 gives a side of 74.
    const int side = std::min(width / m_iColumns, height / m_iRows) - kSelectorGridSpacing;
    if (side < 1)
        return;
    for (CSePa_TextureThumbnail *thumbnail : m_Thumbnails)
        thumbnail->SetThumbnailSize(QSize(side, side));
}

void CSePa_Selector::showEvent(QShowEvent *event)
{
    selectorLog(QStringLiteral("CSePa_Selector::showEvent()"));
    // Sizes first, so that Update() draws the pictures at the size they will have.
    UpdateThumbnailSizes();
    Update();
    // The previous showing may have ended in the middle of a fade, as hideEvent() merely stops the
    // timer; both values start again undimmed.
    m_fDimOpacity = 1.0f;
    m_fDimTarget = 1.0f;
    UpdateDimming();
    QWidget::showEvent(event);
}

void CSePa_Selector::resizeEvent(QResizeEvent *event)
{
    selectorLog(QStringLiteral("CSePa_Selector::resizeEvent()"));
    UpdateThumbnailSizes();
    QWidget::resizeEvent(event);
}

void CSePa_Selector::hideEvent(QHideEvent *event)
{
    selectorLog(QStringLiteral("CSePa_Selector::hideEvent()"));
    // Nothing is left to fade on a hidden page. The values are put right by the next showEvent().
    m_pDimTimer->stop();
    QWidget::hideEvent(event);
}
