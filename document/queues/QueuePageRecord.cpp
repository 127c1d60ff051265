// The queue page record's comparison.
#include "document/queues/QueuePageRecord.h"

bool QueuePageRecord::operator==(const QueuePageRecord& o) const {
    return PageId == o.PageId && QueueId == o.QueueId && PageType == o.PageType && Object == o.Object &&
           Content == o.Content && ObjectList == o.ObjectList && PageIdNumber == o.PageIdNumber &&
           CustomerId == o.CustomerId && Owner == o.Owner && Copies == o.Copies && Digital == o.Digital &&
           ProductCode == o.ProductCode && ProductDescription == o.ProductDescription && PackageCode == o.PackageCode &&
           PackageName == o.PackageName && Specialize == o.Specialize && Pose == o.Pose && View == o.View &&
           ImageId == o.ImageId && BackgroundId == o.BackgroundId && Layout == o.Layout && Item == o.Item &&
           GroupPageId == o.GroupPageId && CompositePageId == o.CompositePageId && Version == o.Version &&
           Featured == o.Featured && Flags == o.Flags && OrderKind == o.OrderKind && Date == o.Date &&
           OrderKey == o.OrderKey && OrderItemKey == o.OrderItemKey && OrderCustomerId == o.OrderCustomerId &&
           DeliveryOptionCode == o.DeliveryOptionCode && Texts == o.Texts && PreOrderSetId == o.PreOrderSetId &&
           PrinterId == o.PrinterId && PrinterFamilyId == o.PrinterFamilyId;
}
