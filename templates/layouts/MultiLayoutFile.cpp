/*
 * Holds a multi-layout file in memory: its description, its key and the ordered list of member
 * file names. Load fills the object through the shared layout XML reader, the setters change it
 * and note the change, and Save turns it back into XML and writes it to the folder and name that
 * New or Load set. ToXml writes just those three things, so other accepted header attributes do
 * not survive a load and save.
 */
#include "templates/layouts/MultiLayoutFile.h"

#include "base/errors/Exception.h"
#include "base/FileUtils.h"
#include "base/PathUtils.h"
#include "base/TextUtils.h"
#include "templates/layouts/LayoutFileXml.h"

namespace {

const QString kMultiLayoutDescription = QStringLiteral("Description");
const QString kMultiLayoutKey = QStringLiteral("Key");

// The paper and code attributes are accepted and dropped; LimitCode and
// DefaultItem are not multi-layout attributes at all.
const LayoutXmlRules& multiLayoutRules() {
    static const LayoutXmlRules r{QStringLiteral("MultiLayout"),
                                  {kMultiLayoutDescription, kMultiLayoutKey, QStringLiteral("PriceCode"),
                                   QStringLiteral("SizeCode"), QStringLiteral("PaperSize"),
                                   QStringLiteral("Orientation")},
                                  false};
    return r;
}

} // namespace

void DesignMultiLayoutFile::Clear() {
    m_description.clear();
    m_key.clear();
    m_layouts.clear();
    m_name.clear();
    m_folder.clear();
}

void DesignMultiLayoutFile::New(const QString& path) {
    Clear();
    QString full = path;
    if (!MakeFullPath(full))
        throw CMyException(E_FAIL, "HRESULT_FROM_WIN32(GetLastError())", __FILE__, __LINE__);
    SplitFileName(full, m_name);
    m_folder = full;
}

bool DesignMultiLayoutFile::Load(const DesignSource& source) {
    Clear();
    LayoutXmlContent content;
    QString folder;
    QString name;
    // The reader fills only these locals, so a failure leaves the file as
    // cleared above.
    if (!ReadLayoutSource(source, multiLayoutRules(), content, folder, name))
        return false;
    // Both are empty after loading from a blob, and Save then refuses the object for want of a
    // name.
    m_folder = folder;
    m_name = name;
    m_description = content.header.value(kMultiLayoutDescription);
    m_key = content.header.value(kMultiLayoutKey);
    for (const LayoutXmlEntry& entry : content.layouts)
        m_layouts.append(entry.file);
    return true;
}

QByteArray DesignMultiLayoutFile::ToXml() const {
    // Both values go into one arg call, which replaces the two markers in a single pass. With
    // chained calls, a description containing "%2" would have the key inserted into it. The
    // lower-case type is fine, since the parser ignores case.
    QString text = QStringLiteral("<BrevamontDesign type='MultiLayout'><MultiLayout Description='%1' Key='%2'>\n")
                           .arg(LayoutAttributeText(m_description), LayoutAttributeText(m_key));
    for (const QString& layout : m_layouts)
        text += QStringLiteral("\t<Layout File='%1'/>\n").arg(LayoutAttributeText(layout));
    text += QStringLiteral("</MultiLayout></BrevamontDesign>");
    return text.toUtf8();
}

void DesignMultiLayoutFile::Save() {
    if (m_name.isEmpty())
        throw CMyException(kWin32InvalidName, "ERROR_INVALID_NAME", __FILE__, __LINE__);
    SaveLayoutText(CombinePath(m_folder, m_name), ToXml());
    // Must follow the write: if SaveLayoutText throws, the object still counts as modified.
    m_modified = false;
}

void DesignMultiLayoutFile::SetDescription(const QString& text) {
    if (m_description != text) {
        m_description = text;
        m_modified = true;
    }
}

void DesignMultiLayoutFile::SetKey(const QString& text) {
    if (m_key != text) {
        m_key = text;
        m_modified = true;
    }
}

// Inserts and does not overwrite. With three layouts, index 1 puts the file before the second and
// returns 1, while -1 or 3 appends it and returns 3. To replace entry i, call RemoveLayout(i) and
// then SetLayout(i, file).
int DesignMultiLayoutFile::SetLayout(int index, const QString& file) {
    const int position = index < 0 || index >= m_layouts.size() ? m_layouts.size() : index;
    m_layouts.insert(position, file);
    m_modified = true;
    return position;
}

bool DesignMultiLayoutFile::RemoveLayout(int index) {
    if (index < 0 || index >= m_layouts.size())
        return false;
    m_layouts.removeAt(index);
    m_modified = true;
    return true;
}
