// The dialog's saved state in the profile section "OrdersItemsIdentify":
// the splitters, the items table's header, the filter boxes and the find
// fields' boxes.
#include "base/options/ProfileSection.h"
#include "orders/identify/FindFields.h"
#include "orders/ui/identify/IdentifyFindWidgets.h"
#include "orders/ui/identify/OrdersItemsIdentifyDlg.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QSplitter>
#include <QTableWidget>

namespace {

const QString kSection = QStringLiteral("OrdersItemsIdentify");
// Paired by index with m_states, so the order must follow the boxes made in BuildItemsPanel.
// Swapping two keys would load each stored value into the wrong box.
const char* const kStateKeys[] = {"ShowUnidentified", "ShowDeferred", "ShowVoided", "ShowIdentified"};
const char* const kKindKeys[] = {"SubjectsOnly", "FamiliesOnly", "FoldersOnly"};

// Finds the page number by comparing names. The loop stops at the folder page without testing it,
// so a name that matches no earlier page counts as the folder page. Saving and restoring both
// build their keys here and so agree.
QString FieldKey(const OrdersItemsIdentifyDlg::FindField& field) {
    int page = FindPageSubject;
    while (page < FindPageFolder && FindPageName(page) != field.page)
        ++page;
    return FindFieldSettingsKey(page, field.checkbox->text());
}

} // namespace

// Needs the widgets to exist, so the constructor calls it after both panels are built. An empty
// byte array means that nothing was stored, and the layout stays as built.
void OrdersItemsIdentifyDlg::RestoreSettings() {
    const ProfileSection profile(kSection);
    const QByteArray mainState = profile.Bytes(QStringLiteral("MainSplitter"));
    if (!mainState.isEmpty())
        m_mainSplitter->restoreState(mainState);
    const QByteArray header = profile.Bytes(QStringLiteral("ItemsTableHeader"));
    if (!header.isEmpty())
        m_items->horizontalHeader()->restoreState(header);
    // The boxes are already connected, so a change here runs refilterItems; the table has no rows
    // yet, and only a refresh is posted.
    for (size_t i = 0; i < m_states.size(); ++i)
        m_states[i]->setChecked(profile.Bool(QLatin1String(kStateKeys[i]), true));
    // In this order with their exclusion: with nothing stored only the last
    // stays checked.
    QCheckBox* kinds[] = {m_subjectsOnly, m_familiesOnly, m_foldersOnly};
    for (size_t i = 0; i < 3; ++i) {
        // A stored false clears only its own box. With SubjectsOnly true and the other two false,
        // Subjects therefore stays checked.
        if (profile.Bool(QLatin1String(kKindKeys[i]), true)) {
            kinds[i]->setChecked(true);
            KindOnly(kinds[i]);
        } else {
            kinds[i]->setChecked(false);
        }
    }
    for (const FindField& field : m_findFields)
        field.checkbox->setChecked(profile.Bool(FieldKey(field), true));
    for (auto it = m_pageSplitters.cbegin(); it != m_pageSplitters.cend(); ++it) {
        const QByteArray state = profile.Bytes(it.key() + QStringLiteral("Splitter"));
        if (!state.isEmpty())
            it.value()->restoreState(state);
    }
}

// Called from the destructor. Each key must be spelled as in RestoreSettings, or the value would
// be saved but not found again.
void OrdersItemsIdentifyDlg::SaveSettings() {
    ProfileSection profile(kSection);
    profile.SetBytes(QStringLiteral("MainSplitter"), m_mainSplitter->saveState());
    profile.SetBytes(QStringLiteral("ItemsTableHeader"), m_items->horizontalHeader()->saveState());
    for (size_t i = 0; i < m_states.size(); ++i)
        profile.SetBool(QLatin1String(kStateKeys[i]), m_states[i]->isChecked());
    QCheckBox* kinds[] = {m_subjectsOnly, m_familiesOnly, m_foldersOnly};
    for (size_t i = 0; i < 3; ++i)
        profile.SetBool(QLatin1String(kKindKeys[i]), kinds[i]->isChecked());
    for (const FindField& field : m_findFields)
        profile.SetBool(FieldKey(field), field.checkbox->isChecked());
    for (auto it = m_pageSplitters.cbegin(); it != m_pageSplitters.cend(); ++it)
        profile.SetBytes(it.key() + QStringLiteral("Splitter"), it.value()->saveState());
    profile.Flush();
}
