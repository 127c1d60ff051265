#pragma once
// The pages' seeded job (PagesFixture) with a template folder of its own in
// the document's catalogue, and the family and folder pictures of the
// package pages:
// - family 600 (home folder 301): pictures 751 (pose "3"), 752 ("5"),
//   753 ("7");
// - folder 301: pictures 754 (pose "1", its own picture), 755 (pose "2",
//   its primary picture), 756 (in the folder, unmatched);
// - the view set "Close".
// Templates are saved with SavePack and SavePlate, then Scan files them.
#include "base/SearchLists.h"
#include "imaging/design/Holders.h"
#include "imaging/design/Text.h"
#include "imaging/tests/RenderFixtures.h"
#include "pages/pack/PackPage.h"
#include "pages/tests/db/PagesFixture.h"
#include "templates/DesignKinds.h"
#include "templates/DesignTemplate.h"
#include "templates/Designs.h"

#include <QTemporaryDir>

#include <functional>

// One object of a test template: a hole with properties, a labelled hole or
// a text, placed in a cell of a 4 x 4 grid over the page.
struct TemplateItem {
    QString name;
    HolderProperties properties; // a hole's
    QString label;               // a labelled hole's label
    QString text;                // a text's content
};

class PackFixture : public PagesFixture {
protected:
    void SetUp() override {
        PagesFixture::SetUp();
        RegisterTemplateCatalogue();
        ASSERT_TRUE(templates.isValid());
        Exec("INSERT INTO ImageMatches (ImageID,FamilyID,FolderID,IsPrimary) VALUES "
             "(751,600,NULL,0),(752,600,NULL,0),(753,600,NULL,0),(754,NULL,301,0),(755,NULL,301,1)");
        Exec("INSERT INTO ImagePoses (ImageID,FamilyID,FolderID,Pose) VALUES "
             "(751,600,NULL,'3'),(752,600,NULL,'5'),(753,600,NULL,'7'),(754,NULL,301,'1'),(755,NULL,301,'2')");
        Exec("INSERT INTO FolderImages (ImageID,FolderID,IsOwn) VALUES (754,301,1),(755,301,0),(756,301,0)");
        close = backend->Images().Edits().AddImageViewSet(QStringLiteral("Close"));
    }

    // A template of the kind, width x height inches, with the items; more
    // shapes the design before it is saved (versions, orientation).
    void SaveTemplate(std::int32_t kind, const QString& name, double width, double height,
                      const std::vector<TemplateItem>& items,
                      const std::function<void(CDesignTemplate&)>& more = nullptr) {
        auto design = NewDesignTemplate(kind);
        design->Description = name + QStringLiteral(" layout");
        const auto image = design->GetImage(true);
        pmvImage::MeasuredSize size;
        size.units = pmvImage::UnitsInch;
        size.width = width;
        size.height = height;
        image->setSize(size);
        int cell = 0;
        for (const TemplateItem& item : items) {
            const auto frame = pmvImage::TPmvFrame::Make(pmvImage::UnitsRelative, 0.125 + 0.25 * (cell % 4),
                                                         0.125 + 0.25 * (cell / 4), 0.2, 0.2);
            ++cell;
            std::shared_ptr<pmvImage::IImage> object;
            if (!item.text.isEmpty()) {
                auto text = pmvImage::Text::make();
                text->insertFormat(fixtures::faceFormat(u"Liberation Sans"));
                text->setText(item.text);
                object = text;
            } else if (!item.label.isEmpty()) {
                auto labelled = pmvImage::LabeledHolder::make();
                labelled->setLabel(item.label);
                object = labelled;
            } else {
                auto hole = pmvImage::Holder::make();
                for (auto it = item.properties.cbegin(); it != item.properties.cend(); ++it)
                    hole->setNamedValue(it.key(), it.value());
                object = hole;
            }
            image->addChild(item.name, QString(), frame, pmvImage::ClipRecord(), object);
        }
        if (more)
            more(*design);
        const char* extension = kind == DesignKindPackLayout ? ".plt" : ".ppl";
        design->SaveFileTo(templates.filePath(name + QLatin1String(extension)));
    }
    void SavePack(const QString& name, double width, double height, const std::vector<TemplateItem>& items,
                  const std::function<void(CDesignTemplate&)>& more = nullptr) {
        SaveTemplate(DesignKindPackLayout, name, width, height, items, more);
    }
    void SavePlate(const QString& name, double width, double height, const std::vector<TemplateItem>& items,
                   const std::function<void(CDesignTemplate&)>& more = nullptr) {
        SaveTemplate(DesignKindPackPlate, name, width, height, items, more);
    }
    void Scan() { CTemplateDesigns::Of(document.GetDesigns())->AddFolders({templates.path()}); }

    CPacks::PackRecord Pack(const QString& name) { return document.GetPacks()->GetPack(PackRef{-1, name}); }
    CPacks::PlateLayoutRecord Plate(const QString& name) {
        return document.GetPacks()->GetPlateLayout(PackRef{-1, name});
    }

    static HolderProperties Props(std::initializer_list<std::pair<const char*, Variant>> values) {
        HolderProperties properties;
        for (const auto& value : values)
            properties.insert(QString::fromLatin1(value.first), value.second);
        return properties;
    }

    QTemporaryDir templates;
    QString close; // the view set "Close"
};
