#pragma once
// COptions: the program's one record of user options, read everywhere
// through GetOptions. Load reads the profile (section "Settings", and
// "Queue Statistics" for the queue statistics) once at start-up, Save writes
// it back once at exit; between them the values change through the Options
// sheet, the connect dialog and a few setters. Members bear the names of
// their profile keys (OptionList.h).
//
// Passwords never go to the profile: while RememberPasswords is on they are
// kept in a file of their own that only the user can read (PasswordStore.h);
// otherwise they live for the session only.
#include "base/Event.h"
#include "base/options/OptionKinds.h"
#include "base/options/OptionList.h"

#include <QMap>
#include <QMutex>
#include <QString>

#include <functional>

class QWidget;

#define QUENVAR_DECLARE_OPTION(kind, member, section, key, value, write) option_kind::kind::Type member = value;

// The values that the Options sheet edits as one block.
struct SheetOptions {
    QUENVAR_SHEET_OPTIONS(QUENVAR_DECLARE_OPTION)
};

// The image preview sizes: a size per image type. Types -2 (group images)
// and -1 (individual images) are kept in the profile, others for the run.
// Safe to use from any thread.
class ImagePreviewSizes {
public:
    ImagePreviewSizes() = default;
    ImagePreviewSizes(const ImagePreviewSizes& other);
    ImagePreviewSizes& operator=(const ImagePreviewSizes& other);

    // 0 when the type has none.
    int Get(int imageType) const;
    void Set(int imageType, int size);

private:
    mutable QMutex m_mutex;
    QMap<int, int> m_sizes;
};

class COptions : public SheetOptions {
public:
    QUENVAR_CONNECTION_OPTIONS(QUENVAR_DECLARE_OPTION)
    QUENVAR_OPTIONS(QUENVAR_DECLARE_OPTION)

    QString SqlPassword;
    QString YxoPortalPassword;
    // Whether the two passwords are kept for the next start; each is kept on
    // its own, an empty one (a socket login) never drops the other.
    bool RememberPasswords = false;

    // Details column id (1 to 22) to visible, in id order.
    QMap<int, bool> DetailsColumns;

    static constexpr int kGroupImageType = -2;
    static constexpr int kIndividualImageType = -1;
    int GetImagePreviewSize(int imageType) const { return m_previewSizes.Get(imageType); }
    void SetImagePreviewSize(int imageType, int size) { m_previewSizes.Set(imageType, size); }

    // Read and write the program's profile. Loading never fails: a value of
    // the wrong kind or out of range gives what the key's rule says. Old
    // password keys of the profile are taken over and removed at the next
    // save.
    void Load();
    void Save() const;
    // Writes the database connection (host, user, database and the
    // remembered passwords) at once, for the connect dialog.
    void SaveConnection() const;

    // The Options sheet, for pageSelection 0 or 1 with its General and Email
    // pages: true when it was confirmed. Then the sheet's values are taken
    // over, the template catalogues are rescanned when the workstation's
    // template folders changed meanwhile, and OptionsChange is raised on the
    // program's event source.
    bool RunDialog(QWidget* parent, int pageSelection);

private:
    ImagePreviewSizes m_previewSizes;
};

#undef QUENVAR_DECLARE_OPTION

// The process-wide options.
COptions& GetOptions();

// Raised on ProgramEventSource() after the Options sheet was confirmed.
class OptionsChange : public Event {};

// The Options sheet edits values, a copy of the options' block, and answers
// true on OK; it may write options outside the block itself (the e-mail
// sender). The program installs its sheet at start-up; without one the
// dialog counts as cancelled.
using OptionsSheetRunner = std::function<bool(QWidget* parent, int pageSelection, SheetOptions& values)>;
// Puts runner in front and returns the one it replaced; an empty one brings
// the default back.
OptionsSheetRunner SetOptionsSheet(OptionsSheetRunner runner);
void SetDefaultOptionsSheet(OptionsSheetRunner runner);

// What a change of the workstation's template folders does (the template
// catalogue installs its rescan at start-up).
using TemplateFoldersChangedHandler = std::function<void()>;
TemplateFoldersChangedHandler SetTemplateFoldersChangedHandler(TemplateFoldersChangedHandler handler);
void SetDefaultTemplateFoldersChangedHandler(TemplateFoldersChangedHandler handler);
