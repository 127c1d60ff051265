/*
 * Turns a component's database row into the pixel size of its picture. ReadComponentOutputRow
 * fetches product type, size text and DPI, DecideComponentOutput reduces them to a
 * ComponentOutput, and PlanComponentBitmap lets RuleOf pick a rule from those numbers before it
 * works out pixels and page area. A missing row or an unparsed size raises no error in the first
 * two steps: the defaults travel on, and PlanComponentBitmap throws when they leave no pixel to
 * draw.
 */
#include "delivery/ComponentOutput.h"

#include "base/errors/Exception.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/orders/OrderCodes.h"
#include "document/orders/OrderTablesReads.h"

#include <QDomDocument>

#include <memory>

ComponentOutputRow ReadComponentOutputRow(sql::Server& connection, quint32 componentId) {
    const std::unique_ptr<sql::PreparedStmt> statement = connection.Prepare(ordertables::ComponentOutputRow());
    statement->BindValue(0, sql::Value(componentId));
    const std::unique_ptr<sql::Result> result = statement->Execute();
    ComponentOutputRow row;
    if (!result || !result->Next())
        return row;
    row.found = true;
    sql::Value value;
    // A NULL column leaves the field's default, so a component with no known product keeps type 0
    // and later falls under the resolution rule.
    if (result->Get(0, &value) && !value.IsNull())
        row.productType = value.ToInt();
    if (result->Get(1, &value) && !value.IsNull())
        row.specialize = value.ToQString();
    if (result->Get(2, &value) && !value.IsNull())
        row.digitalDpi = value.ToInt();
    return row;
}

ComponentOutput DecideComponentOutput(const ComponentOutputRow& row) {
    ComponentOutput output;
    if (!row.found)
        return output;
    // Width and height stay -1 on this path, which is what makes RuleOf choose the resolution
    // rule.
    if (row.productType != ProductTypeImage) {
        output.resolution = row.digitalDpi;
        return output;
    }
    // Text that is not XML, or whose root element is not "size", leaves sizeText empty and is
    // treated like an empty size.
    QDomDocument document;
    if (!row.specialize.isEmpty() && document.setContent(row.specialize.toUtf8()) &&
        document.documentElement().tagName() == QLatin1String("size"))
        output.sizeText = document.documentElement().text();
    if (output.sizeText.isEmpty()) {
        output.width = output.height = 0;
        return output;
    }
    const QStringList parts = output.sizeText.split(QLatin1Char(':'));
    // "800:600" gives 800 and 600. "800" or "1:2:3" leaves both at -1 with resolution 0, so the
    // plan later fails and quotes the text.
    if (parts.size() == 2) {
        output.width = parts[0].trimmed().toInt();
        output.height = parts[1].trimmed().toInt();
    }
    return output;
}

ComponentRule RuleOf(const ComponentOutput& output) {
    // Tested first, so one negative side is enough: -5 by 600 is neither a box nor an image size.
    if (output.width < 0 || output.height < 0)
        return ComponentRule::Resolution;
    if (output.width >= 1 && output.height >= 1)
        return ComponentRule::Box;
    return ComponentRule::Image;
}

ComponentBitmapPlan PlanComponentBitmap(quint32 componentId, const ComponentOutput& output,
                                        const pmvImage::MeasuredSize& pageSize,
                                        const std::function<QSize()>& imageSize) {
    const pmvImage::MeasuredSize inches = pageSize.ConvertUnits(pmvImage::UnitsInch);
    ComponentBitmapPlan plan;
    ComponentOutput box = output;
    switch (RuleOf(output)) {
    case ComponentRule::Resolution: {
        // Single precision, truncated toward zero.
        plan.width = static_cast<int>(static_cast<float>(output.resolution) * static_cast<float>(inches.width));
        plan.height = static_cast<int>(static_cast<float>(output.resolution) * static_cast<float>(inches.height));
        // An image product with an unusable size arrives here too, with resolution 0; its size
        // text tells the two messages apart.
        if (output.resolution <= 0 || plan.width < 1 || plan.height < 1) {
            if (!output.sizeText.isEmpty())
                throw CMyException(E_FAIL, QStringLiteral("Component %1 has a size that cannot be used: \"%2\".")
                                                   .arg(componentId)
                                                   .arg(output.sizeText));
            throw CMyException(E_FAIL,
                               QStringLiteral("Component %1 has neither a size nor a resolution.").arg(componentId));
        }
        plan.resolution = output.resolution;
        plan.frame.units = pmvImage::UnitsInch;
        // The frame is taken back from the truncated pixels so that both agree: 5.125 inches at
        // 100 DPI gives 512 pixels and a frame of 5.12 inches.
        plan.frame.width = static_cast<float>(plan.width) / static_cast<float>(plan.resolution);
        plan.frame.height = static_cast<float>(plan.height) / static_cast<float>(plan.resolution);
        return plan;
    }
    case ComponentRule::Image: {
        const QSize size = imageSize();
        box.width = size.width();
        box.height = size.height();
        break;
    }
    case ComponentRule::Box:
        break;
    }
    // The box is centred on half its size, so its corner lies at the origin; FitSize then fits the
    // page's proportions into it.
    const pmvImage::TPmvFrame frame =
            pmvImage::TPmvFrame::Make(pmvImage::UnitsDevice, box.width / 2.0, box.height / 2.0, box.width, box.height);
    const pmvImage::TPmvFrame fitted = frame.FitSize(inches);
    plan.width = static_cast<int>(fitted.width);
    plan.height = static_cast<int>(fitted.height);
    if (plan.width < 1 || plan.height < 1)
        throw CMyException(E_FAIL, QStringLiteral("Component %1 has a size that cannot be used: \"%2\".")
                                           .arg(componentId)
                                           .arg(output.sizeText));
    // The whole page is shown here, and plan.resolution keeps its 0 because the pixels come from
    // the box.
    plan.frame = inches;
    return plan;
}
