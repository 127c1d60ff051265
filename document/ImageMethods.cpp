// The document's image methods with logic of their own (display names,
// background bitmaps, the height-proportional crop, external editing, the
// stored-path tests) and its image commands.
#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "document/fields/ImageInfoSource.h"
#include "document/fields/FieldExpander.h"
#include "document/TheDocument.h"
#include "document/images/EditExternal.h"
#include "document/images/ImageSelection.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>

namespace {

enum ImageCommand {
    ID_IMAGE_PREVIEWS = 32835,
    ID_LOOKUP_IMAGE = 35401,
};

constexpr const char* kDefaultImageNamePattern = "@<>[, ]";
constexpr int kFullBackgroundBitmap = 2;
constexpr int kMethodsGroupImageType = -2;
constexpr int kMethodsIndividualImageType = -1;
constexpr int kInchesPerFoot = 12;

// Both slash forms count, so the path tests below treat stored paths alike whichever one they use.
bool IsSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// Feet and inches ("5'6\"", "5-6") or a plain number of inches; 0 for none.
double ParseHeightInches(const QString& text) {
    // The search is not anchored and a hyphen works like a foot mark: 5'6" and 5-6 both give 5 *
    // 12 + 6 = 66. With no inches the second group is empty and counts as 0, so 5' gives 60.
    static const QRegularExpression feetInches(QStringLiteral("[ ]?([0-9]+)['-]+([ ]?[0-9]+)?[\"]?"));
    const QRegularExpressionMatch match = feetInches.match(text);
    if (match.hasMatch())
        return match.captured(1).toDouble() * kInchesPerFoot + match.captured(2).trimmed().toDouble();
    // Reached only without a feet part. The number must open the text, though other text may
    // follow: "66.5 in" gives 66.5, while a text starting with a letter gives 0.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?[0-9]+(\\.[0-9]+)?)"));
    const QRegularExpressionMatch plain = number.match(text);
    return plain.hasMatch() ? plain.captured(1).toDouble() : 0.0;
}

} // namespace

// ---------------------------------------------------------------------------
// Display names

QString CTheDocument::GetImageDisplayName(const QString& id) {
    // A format set for the job is expanded against this image; the built-in pattern, filled from
    // the image's detail values, serves only when the format is null or empty.
    const AsTagsSettings::Text& format = GetDetailFieldSets().ImageTags.Code;
    if (!format.IsNull && !format.Value.isEmpty()) {
        CImageInfoSource source(this, id);
        return ExpandFields(source, format.Value);
    }
    return ExpandFieldPatternDefault(QLatin1String(kDefaultImageNamePattern), GetImageDetailFields(),
                                     GetImageDetails(id));
}

// Takes the same two routes as GetImageDisplayName, but with a null id and no detail values, so
// the result is what the pattern gives for an image without data.
QString CTheDocument::GetEmptyImageDisplayName() {
    const AsTagsSettings::Text& format = GetDetailFieldSets().ImageTags.Code;
    if (!format.IsNull && !format.Value.isEmpty()) {
        CImageInfoSource source(this, QString());
        return ExpandFields(source, format.Value);
    }
    return ExpandFieldPatternDefault(QLatin1String(kDefaultImageNamePattern), GetImageDetailFields(), DetailsValues());
}

// ---------------------------------------------------------------------------
// Pictures and crops

bool CTheDocument::IsImageLandscape(const QString& id) {
    // A square picture is not landscape, as the comparison is strict.
    const QSize size = GetImageSize(id, false);
    return size.height() < size.width();
}

// Null is an ordinary answer here: the background is switched off for the image, or none is
// assigned to it. Callers have to test for it.
BitmapPtr CTheDocument::GetImageBackgroundBitmap(const QString& id) {
    if (!Backend().Images().IsImageBackgroundOn(id))
        return nullptr;
    const QString background = GetImageBackground(id);
    return background.isEmpty() ? nullptr : GetBackgroundBitmap(background, kFullBackgroundBitmap);
}

// Decides as GetImageBackgroundBitmap does, but fetches through GetBackgroundImage and passes the
// caller's error policy on.
BitmapPtr CTheDocument::GetImageBackgroundImage(const QString& id, OnError& policy) {
    if (!Backend().Images().IsImageBackgroundOn(id))
        return nullptr;
    const QString background = GetImageBackground(id);
    return background.isEmpty() ? nullptr : GetBackgroundImage(background, policy);
}

// Turns a stored height into inches, with 0 meaning no usable height. A single character can be a
// code on the scale set by the job's two height indicators; other texts go to ParseHeightInches.
double CTheDocument::HeightToInches(const QString& text) {
    if (text.isEmpty())
        return 0.0;
    if (text.size() == 1) {
        const HeightIndicators indicators = GetHeightIndicators();
        // With both indicators complete, each one-character text is taken as a code, even a digit.
        // Otherwise it falls through to the plain parse, where 6 means six inches.
        if (indicators.IsComplete()) {
            const double h1 = ParseHeightInches(indicators.Height1);
            const double h2 = ParseHeightInches(indicators.Height2);
            const int c1 = indicators.Code1.unicode();
            const int c2 = indicators.Code2.unicode();
            // Two different codes with two different, readable heights are needed to define the
            // scale. Equal codes would also make the division below divide by zero.
            if (h1 == 0 || h2 == 0 || h1 == h2 || c1 == c2)
                return 0.0;
            // A straight line through both indicators, not limited to the codes between them. With
            // A = 60 and K = 70 inches, C gives 60 + 2 * 10 / 10 = 62 and M gives 72.
            return h1 + (text[0].unicode() - c1) * (h2 - h1) / (c2 - c1);
        }
    }
    return ParseHeightInches(text);
}

// Scales an image so that the subjects of a group appear at their relative heights: the tallest
// one would reach from lower to upper, and the others take a proportional share with their feet on
// lower. Each pair holds a subject id and the id of its image.
ImageCropScale CTheDocument::GetImageCropScaleForHeights(const QString& id, double upper, double lower,
                                                         const QList<QPair<QString, QString>>& subjects) {
    const ImageCropScale crop = GetImageCropScale(id, QString());
    const ImageMarks marks = GetImageMarks(id);
    const double span = upper - lower;
    // Without both marks or a positive span there is nothing to scale by, and the image's own crop
    // is returned. Written as a negated test, it also turns away a span that is not a number.
    if (marks.Head.Unset || marks.Feet.Unset || !(span > 0))
        return crop;
    double greatest = 0.0;
    double imageHeight = 0.0;
    for (const auto& subject : subjects) {
        // Subjects without a height neither set the tallest height nor supply the height of this
        // image.
        const QString heightText = GetSubjectHeight(subject.first);
        if (heightText.isEmpty())
            continue;
        const double height = HeightToInches(heightText);
        if (height > 0)
            greatest = std::max(greatest, height);
        if (subject.second == id)
            imageHeight = height > 0 ? height : 0.0;
    }
    const double head = marks.Head.Position;
    const double feet = marks.Feet.Position;
    // Both values are divisors below, so the head mark has to lie above the feet mark and at least
    // one height has to be known.
    if (greatest <= 0 || !(head - feet > 0))
        return crop;
    // For a 60 inch subject in a group whose tallest is 72, with lower 0.1, upper 0.9 and marks at
    // 0.9 and 0.1, this is 60 * 0.8 / 72 / 0.8, about 0.833.
    const double scale = imageHeight * span / greatest / (head - feet);
    ImageCropScale scaled = crop;
    // Scaling about the centre moves the feet mark to 0.5 - (0.5 - feet) * scale; the vertical
    // offset is its distance from lower. In the example above that is 0.4 - 0.333, about 0.067.
    // The horizontal offset grows by the same factor.
    scaled.Normalise(crop.X * scale, 0.5 - lower - (0.5 - feet) * scale, scale);
    return scaled;
}

// ---------------------------------------------------------------------------
// External editing

void CTheDocument::EditImagesExternally(const IdList& ids) {
    // The session collects the pictures, runs the editor once for all of them and is then asked
    // which ones were edited. Nothing is stored in the job before Run has succeeded.
    EditExternal session;
    // Without an editor nothing is prepared for one.
    if (!session.CheckProgram())
        return;
    QStringList notExported;
    for (const QString& id : ids) {
        if (HasImageFile(id)) {
            // An image with a file of its own is handed over as that file. One that cannot be
            // found ends the whole action before the editor starts.
            const QString file = ResolveImageFile(id);
            if (file.isEmpty()) {
                ShowMessage(QCoreApplication::translate("CTheDocument", "Cannot find bitmap image file %1")
                                    .arg(GetImagePathFileName(id)),
                            ReportIcon::Warning);
                return;
            }
            session.AddImageFile(id, file);
        } else if (!session.ExportImage(id, RenderImage(id))) {
            // A failed export costs only this image; the names are gathered so that the operator
            // gets one message instead of one per image.
            notExported << GetImageDisplayName(id);
        }
    }
    if (!notExported.isEmpty())
        ShowMessage(QCoreApplication::translate("CTheDocument",
                                                "These images could not be prepared for the editor and are left "
                                                "out:\n%1")
                            .arg(notExported.join(QLatin1Char('\n'))),
                    ReportIcon::Warning);
    // When every export failed, or the list was empty, the editor is not started.
    if (std::none_of(ids.begin(), ids.end(), [&](const QString& id) { return session.IsEditable(id); }))
        return;
    if (!session.Run())
        return;
    for (const QString& id : ids) {
        if (!session.IsEdited(id))
            continue;
        // A null bitmap leaves the stored picture as it was. Pictures are stored one at a time, so
        // an exception part way keeps those already stored.
        if (BitmapPtr edited = session.Reimport(id))
            StoreEditedPicture(id, edited);
    }
}

// ---------------------------------------------------------------------------
// Stored-path tests

bool CTheDocument::IsAbsolutePath(const QString& path) {
    // This system's own absolute form.
    if (path.startsWith(QLatin1Char('/')))
        return true;
    // The forms tested below need up to three characters, so this check also keeps path[2] within
    // the text.
    if (path.size() < 3)
        return false;
    if (IsSeparator(path[0]) && IsSeparator(path[1]))
        return true;
    // C:\x and C:/x are absolute, but C:x is not, as it depends on the drive's current folder. The
    // character before the colon is not checked.
    return path[1] == QLatin1Char(':') && IsSeparator(path[2]);
}

// Answers true only for a path that starts like a UNC path but lacks a server or share name; a
// path without two leading separators gives false.
bool CTheDocument::IsIncompleteUncPath(const QString& path) {
    if (path.size() < 2 || !IsSeparator(path[0]) || !IsSeparator(path[1]))
        return false;
    // Nothing follows the leading pair, or a third separator stands where the server name should
    // begin.
    if (path.size() == 2 || IsSeparator(path[2]))
        return true;
    // Finds the separator that ends the server name. Another one right behind it means an empty
    // share name: \\server\\x is incomplete, \\server\share is not.
    for (int i = 3; i < path.size(); ++i) {
        if (IsSeparator(path[i]))
            return i + 1 < path.size() && IsSeparator(path[i + 1]);
    }
    // No separator after the server name, as in \\server, so there is no share.
    return true;
}

std::set<int> CTheDocument::GetColorManagedImageTypes() {
    return {kMethodsGroupImageType, kMethodsIndividualImageType};
}

int CTheDocument::RaiseUnexpectedError() {
    // No value is ever returned; the call always leaves by this exception.
    throw CMyException(E_UNEXPECTED, "E_UNEXPECTED", "documentimages", 59);
}

// ---------------------------------------------------------------------------
// Commands

void CTheDocument::OnLookupImage() {
    // The failure is shown here and goes no further, so the command table sees a normal return and
    // its failure hook does not run.
    try {
        Backend().JobReferences().FindImage();
    } catch (...) {
        ShowCurrentException();
    }
}

void CTheDocument::RegisterImageCommands() {
    // Needs the SQL back-end but, unlike the subject lookup, no open job.
    m_commands.Add(
            ID_LOOKUP_IMAGE, [this] { OnLookupImage(); },
            [this](CommandTable::State& state) { state.enabled = GetBackendKind() == 1; });
    // Image previews of the default type, as the draft-size command of
    // individual images.
    m_commands.Add(
            ID_IMAGE_PREVIEWS,
            [this] { Backend().JobReferences().ChooseDraftSize(Backend().Images().GetDefaultImageType()); },
            [this](CommandTable::State& state) {
                // The back-end is tested first because this rule can be asked before one exists.
                state.enabled = GetBackend() && Backend().JobReferences().CanChooseDraftSize();
            });
    // The images selected in the image views; none without views.
    m_commands.Add(
            ID_EDIT_IMAGE,
            [this] {
                // An exception from the selection hook or from the editing is reported here
                // instead of reaching the command table.
                try {
                    if (const ImageSelectionHook& selection = ImageSelectionHooks().Current())
                        EditImagesExternally(selection());
                } catch (...) {
                    ShowCurrentException();
                }
            },
            [this](CommandTable::State& state) {
                const ImageSelectionHook& selection = ImageSelectionHooks().Current();
                // The order matters: an empty hook must not be called. The hook runs each time the
                // state is asked for, so it should be cheap and free of side effects.
                state.enabled = IsJobOpen() && selection && !selection().isEmpty();
            });
}

void CTheDocument::StoreEditedPicture(const QString& id, const BitmapPtr& bitmap) {
    // The replacement comes first, so a picture that could not be replaced is not recorded as
    // retouched.
    Backend().Images().ReplaceImageBitmap(id, bitmap);
    Backend().Images().RecordImageRetouch(id);
}
