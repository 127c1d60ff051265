/*
 * Drives an ImageCollection over an in-memory MemoryStorage and checks its calls, its stored form
 * and its behaviour on damaged input. A collection must be attached to a storage before use; put
 * then writes through to it with no separate save, so a second collection attached to the same
 * storage reads the same items. The stored form is a directory stream, "@Dir", plus numbered item
 * and preview streams. The golden test compares that form with files on disk, using the same two
 * puts as the damage test.
 */
#include "DesignFixtures.h"
#include "Fixtures.h"
#include "imaging/design/ImageCollection.h"
#include "imaging/persistence/MemoryStorage.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace pmvImage;
using namespace fixtures;

namespace {

// Longer than 31 characters, so that left(31) gives a different name and a lookup of it shows
// whether names are cut.
const QString kLongName = QStringLiteral("Customer-Horizontal, a version name far beyond 31 characters");

std::shared_ptr<Composite> smallLayout() {
    auto page = Composite::make();
    page->setSize(MeasuredSize{UnitsInch, 0, 5, 7, 0});
    page->addChild(QString(), QStringLiteral("hole"), TPmvFrame::Make(UnitsRelative, 0.5, 0.5, 0.8, 0.8), ClipRecord(),
                   Holder::make());
    return page;
}

// The two-item collection of the golden files, in put order.
void putGoldenItems(ImageCollection& c, const std::shared_ptr<const IImage>& first,
                    const std::shared_ptr<const IImage>& second) {
    // Only the second item gets a preview, so P00001 exists without a P00000. Stream numbers
    // follow the put order, and the golden files depend on it.
    c.put(QStringLiteral("Default"), first);
    c.put(kLongName, second, dibOf(colourPicture()));
}

} // namespace

TEST(ImageCollection, TheOperationsCallersRelyOn) {
    MemoryStorage storage;
    auto collection = ImageCollection::make();
    // Before attach, lookup throws; once attached, it reports a missing name through its status,
    // while get throws E_INVALIDARG.
    EXPECT_EQ(errorOf([&] { collection->lookup(QStringLiteral("Default")); }), E_UNEXPECTED);
    collection->attach(storage);

    EXPECT_TRUE(collection->lookup(QStringLiteral("Default")).isNotThisKind());
    EXPECT_EQ(errorOf([&] { collection->get(QStringLiteral("Default")); }), E_INVALIDARG);
    const auto layout = smallLayout();
    collection->put(QStringLiteral("Default"), layout);
    collection->put(kLongName, namesListText(), dibOf(colourPicture()));
    EXPECT_TRUE(collection->lookup(QStringLiteral("Default")).isOk());
    EXPECT_TRUE(collection->lookup(kLongName).isOk());
    EXPECT_TRUE(collection->lookup(kLongName.left(31)).isNotThisKind()) << "long names are not cut";

    // get gives a new editable object each time; getReadOnly one shared one.
    const auto a = collection->get(QStringLiteral("Default"));
    const auto b = collection->get(QStringLiteral("Default"));
    EXPECT_NE(a, b);
    // The two objects are distinct, so equality is checked on their saved bytes.
    EXPECT_EQ(saveToStream(a), saveToStream(layout));
    const auto shared = collection->getReadOnly(QStringLiteral("Default"), 1, 0);
    EXPECT_EQ(collection->getReadOnly(QStringLiteral("Default"), 1, 0), shared);
    EXPECT_NE(shared, a);

    // Putting a name again replaces the item and drops the shared copy.
    collection->put(QStringLiteral("Default"), namesListText());
    // The variable shared still holds the old object, so its address cannot be reused and a
    // different pointer proves a new object.
    EXPECT_NE(collection->getReadOnly(QStringLiteral("Default")), shared);
    EXPECT_TRUE(std::dynamic_pointer_cast<Text>(collection->get(QStringLiteral("Default"))));
    EXPECT_EQ(collection->preview(QStringLiteral("Default")), nullptr);
    EXPECT_TRUE(samePixels(collection->preview(kLongName)->image(), colourPicture()));

    // A second collection over the same storage sees the same items; other
    // streams are left alone.
    storage.writeStream(QStringLiteral("Header"), "keep me");
    auto reopened = ImageCollection::make();
    reopened->attach(storage);
    // "Default" was put again after the long name yet is still listed first: replacing an item
    // keeps its place.
    EXPECT_EQ(reopened->names(), (QStringList{QStringLiteral("Default"), kLongName}));
    reopened->remove(QStringLiteral("Default"));
    // Removing a name that is not there is no error.
    reopened->remove(QStringLiteral("absent"));
    // The remaining item keeps number 1 after item 0 is removed; streams are not renumbered.
    EXPECT_EQ(storage.streamNames(), (QStringList{"@Dir", "Header", "I00001", "P00001"}));

    storage.setReadOnly(true);
    EXPECT_EQ(errorOf([&] { reopened->put(QStringLiteral("x"), layout); }), STG_E_ACCESSDENIED);
    EXPECT_TRUE(reopened->get(kLongName));
}

TEST(ImageCollection, ADamagedDirectoryOrItemFailsClearly) {
    MemoryStorage storage;
    auto collection = ImageCollection::make();
    collection->attach(storage);
    putGoldenItems(*collection, namesListText(), smallLayout());
    const QByteArray dir = storage.readStream(ImageCollection::DirectoryStream);

    auto attachFails = [&](const QByteArray& bytes, const char* what) {
        MemoryStorage bad;
        bad.writeStream(ImageCollection::DirectoryStream, bytes);
        auto c = ImageCollection::make();
        try {
            c->attach(bad);
            ADD_FAILURE() << what << " accepted";
        } catch (const Error& e) {
            EXPECT_FALSE(e.text().isEmpty()) << what;
        }
        // A failed attach leaves the collection unattached, so using it gives the same
        // E_UNEXPECTED as before any attach.
        EXPECT_EQ(errorOf([&] {
                      c->names();
                      c->lookup(QStringLiteral("Default"));
                  }),
                  E_UNEXPECTED)
                << what;
    };
    // Tries each proper prefix, from the empty stream to one byte short.
    for (int keep = 0; keep < dir.size(); ++keep)
        attachFails(dir.left(keep), "a truncated directory");
    QByteArray huge = dir;
    // The item count is the four bytes at offset 2, after the version; the entries start at offset
    // 6.
    huge.replace(2, 4, fieldU32(0xFFFFFFFFu));
    attachFails(huge, "a huge count");
    QByteArray twice = dir;
    twice.replace(2, 4, fieldU32(3));
    // Appends a copy of the first entry, "Default": a 2-byte length, 7 characters of 2 bytes and 5
    // more bytes, 21 in all. The count of 3 set above matches, so only the repeated name is wrong.
    twice += dir.mid(6, 2 + 2 * 7 + 5);
    attachFails(twice, "a name listed twice");
    QByteArray newer = dir;
    newer[0] = 9;
    attachFails(newer, "a newer version");

    // A damaged item stream fails its get, not the collection.
    storage.writeStream(itemStreamName(0), "PMVO garbage");
    EXPECT_EQ(errorOf([&] { collection->get(QStringLiteral("Default")); }), E_FAIL);
    EXPECT_TRUE(collection->get(kLongName));
}

TEST(Golden, TwoItemCollection) {
    MemoryStorage built;
    auto collection = ImageCollection::make();
    collection->attach(built);
    const auto first = namesListText();
    const auto second = smallLayout();
    putGoldenItems(*collection, first, second);

    const QDir folder(goldenPath(QStringLiteral("collection")));
    // Regenerating overwrites files but deletes none, so a leftover file in the folder makes the
    // stream name comparison below fail.
    if (regenerateGolden()) {
        folder.mkpath(QStringLiteral("."));
        for (const QString& name : built.streamNames())
            ASSERT_TRUE(writeFile(folder.filePath(name), built.readStream(name)));
    }
    MemoryStorage stored;
    for (const QString& name : folder.entryList(QDir::Files))
        stored.writeStream(name, readFile(folder.filePath(name)));
    ASSERT_EQ(stored.streamNames(), built.streamNames());
    // The directory and preview must match byte for byte; the items are compared by content digest
    // further down.
    EXPECT_EQ(stored.readStream(QStringLiteral("@Dir")), built.readStream(QStringLiteral("@Dir")));
    EXPECT_EQ(stored.readStream(QStringLiteral("P00001")), built.readStream(QStringLiteral("P00001")));

    // Read the stored items and write them again: the same bytes.
    auto reader = ImageCollection::make();
    reader->attach(stored);
    const auto storedFirst = reader->get(QStringLiteral("Default"));
    const auto storedSecond = reader->get(kLongName);
    EXPECT_EQ(contentDigest(storedFirst), contentDigest(first));
    EXPECT_EQ(contentDigest(storedSecond), contentDigest(second));
    MemoryStorage rewritten;
    auto writer = ImageCollection::make();
    writer->attach(rewritten);
    // The puts must repeat the original order, since it decides the stream numbers and the
    // directory's contents.
    putGoldenItems(*writer, storedFirst, storedSecond);
    for (const QString& name : stored.streamNames())
        EXPECT_EQ(rewritten.readStream(name), stored.readStream(name)) << qPrintable(name);
}
