/*
 * Keeps nothing between calls: arguments are ignored, changes do nothing, and reads return a
 * default-built value. The answers agree with one another only as defaults do, so a test that
 * overrides one method of a related pair, such as a setter and its getter, usually has to override
 * the other as well.
 */
#pragma once
// A test double for the operations on group pages: each answers a default
// value. Stack it with the other family stubs (see
// document/tests/TestBackend.h) and override what a test reads.
#include "document/composites/GroupPageOps.h"

class GroupPageOpsStub : public GroupPageOps {
public:
    IdList GetGroupPages() override { return {}; }
    // The null QString means that no key was handed out, and GetGroupPages stays at its default
    // after the call. Code that adds a page and then uses its key needs an override here.
    QString AddGroupPage(const QString&, const GroupPageDescription&, const GroupPageVersions&, const GroupPageCopies&,
                         const GroupPageImages&) override {
        return {};
    }
    void RemoveGroupPage(const QString&) override {}
    // Empty braces make a bool false, which matches the null key from FindFolderGroupPage.
    // Override the two together, or a folder will claim a page that cannot be found.
    bool HasFolderGroupPage(const QString&) override { return {}; }
    QString GetGroupPageFolder(const QString&) override { return {}; }
    QString FindFolderGroupPage(const QString&) override { return {}; }
    QString LookupGroupPageKey(const QString&) override { return {}; }
    QString SetGroupPageKey(const QString&) override { return {}; }
    QString GetGroupPageKey(const QString&) override { return {}; }
    QString FindGroupPage(const QString&) override { return {}; }
    GroupPageDescription GetGroupPageDescription(const QString&) override { return {}; }
    void SetGroupPageDescription(const QString&, const GroupPageDescription&) override {}
    GroupPageImages GetGroupPageImages(const QString&) override { return {}; }
    void SetGroupPageImages(const QString&, const GroupPageImages&) override {}
    CGroupNames GetGroupPageNames(const QString&) override { return {}; }
    void SetGroupPageNames(const QString&, const CGroupNames&) override {}
    GroupPageCopies GetGroupPageCopies(const QString&) override { return {}; }
    void SetGroupPageCopies(const QString&, const GroupPageCopies&) override {}
    GroupPageVersions GetGroupPageVersions(const QString&) override { return {}; }
    void SetGroupPageVersions(const QString&, const GroupPageVersions&) override {}
    IdList GetGroupPagesWithImage(const QString&) override { return {}; }
    IdList GetGroupPageImageIds(const QString&) override { return {}; }
    // Not derived from GetGroupPageDescription: a test that overrides the description still gets a
    // null title here.
    QString GetGroupPageTitle(const QString&) override { return {}; }
    QString GetGroupPageFolderPath(const QString&) override { return {}; }
    void RemoveImageFromGroupPages(const QString&) override {}
    // Overriding one of these overloads in a derived class hides the other by name, unless a using
    // declaration brings it back.
    IdList GetGroupPagesFor(const QString&, const QString&) override { return {}; }
    IdList GetGroupPagesFor(const QString&) override { return {}; }
};
