#pragma once
// The page's receiver of its holders' image access events (holders on
// demand): a registered holder gets the job image's pixels when the
// renderer wants them and gives them back when it is done. Holders keep
// their listeners weakly; the page owns its sink and detaches it when it
// goes.
#include "imaging/drawing/AccessEvents.h"
#include "imaging/persistence/ParseList.h"
#include "pages/Page.h"

#include <QString>

#include <map>

class CPage::HolderSink : public pmvImage::IImageAccessEvents {
public:
    struct Registration {
        int kind = PageImagePreview;
        QString imageKey;
        pmvImage::BitmapImageParameters parameters;
        int extrasLevel = 0; // 0 mask and background, 1 mask only, 2 neither
    };

    explicit HolderSink(CPage* page) : m_page(page) {}
    // The page is gone: events change nothing from now on.
    void Detach() {
        m_page = nullptr;
        m_registrations.clear();
    }

    bool IsRegistered(const pmvImage::Holder* holder) const { return m_registrations.count(holder) != 0; }
    void Register(const pmvImage::Holder* holder, const Registration& registration) {
        m_registrations[holder] = registration;
    }
    bool Forget(const pmvImage::Holder* holder) { return m_registrations.erase(holder) != 0; }

    bool wanted(pmvImage::Holder& sender) override { return Fill(sender, false); }
    bool wantedComplete(pmvImage::Holder& sender) override { return Fill(sender, true); }
    void released(pmvImage::Holder& sender) override { Release(sender); }
    void discarded(pmvImage::Holder& sender) override { Release(sender); }

private:
    bool Fill(pmvImage::Holder& sender, bool complete);
    void Release(pmvImage::Holder& sender);

    CPage* m_page;
    std::map<const pmvImage::Holder*, Registration> m_registrations;
};
