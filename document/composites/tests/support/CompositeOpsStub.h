/*
 * Answers calls without keeping any state: the parameters are unnamed, the setters have empty
 * bodies and the getters return a value built from empty braces. A set followed by a get of the
 * same page therefore still yields the default, and a test that needs the two to agree must
 * override both.
 */
#pragma once
// A test double for the operations on composite pages: each answers a
// default value. Stack it with the other family stubs (see
// document/tests/TestBackend.h) and override what a test reads.
#include "document/composites/CompositeOps.h"

// Every method is marked override, so a signature changed in CompositeOps stops this class from
// compiling instead of silently leaving a method that no caller reaches.
class CompositeOpsStub : public CompositeOps {
public:
    IdList GetCompositePages() override { return {}; }
    // The null QString returned here is also what the lookup and find methods give, so code under
    // test sees no key for the page it just added.
    QString AddCompositePage(const CompositeDescription&, const CompositeObjects&, const CompositeVersions&) override {
        return {};
    }
    void RemoveCompositePage(const QString&) override {}
    QString LookupCompositePageKey(const QString&) override { return {}; }
    QString SetCompositePageKey(const QString&) override { return {}; }
    QString GetCompositePageKey(const QString&) override { return {}; }
    QString FindCompositePage(const QString&) override { return {}; }
    CompositeDescription GetCompositeDescription(const QString&) override { return {}; }
    void SetCompositeDescription(const QString&, const CompositeDescription&) override {}
    CompositeObjects GetCompositeObjects(const QString&) override { return {}; }
    void SetCompositeObjects(const QString&, const CompositeObjects&) override {}
    CompositeVersions GetCompositeVersions(const QString&) override { return {}; }
    void SetCompositeVersions(const QString&, const CompositeVersions&) override {}
    CompositeSubjects GetCompositeSubjects(const QString&) override { return {}; }
    void SetCompositeVersionTweak(const QString&, const QString&, const CompositeItemGroup&, const CompositeItemGroup&,
                                  const CompositeItemGroup&, const CompositeItemGroup&) override {}
    // Returns nothing and leaves the passed groups as they came, so a caller reads back whatever
    // it had put in them.
    void GetCompositeVersionTweaks(const QString&, const QString&, const CompositeItemGroup&,
                                   const CompositeItemGroup&) override {}
    bool HasCompositeVersionTweaks(const QString&, const QString&) override { return {}; }
    void RemoveCompositeVersionTweaks(const QString&, const QString&) override {}
    // A derived test class that overrides just one of these two overloads hides the other for
    // calls made through its own type; calls through CompositeOps still reach both.
    IdList GetCompositePagesFor(const QString&, const QString&) override { return {}; }
    IdList GetCompositePagesFor(const QString&) override { return {}; }
};
