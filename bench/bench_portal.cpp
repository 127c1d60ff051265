// Reading the portal's order list into records: 500 orders of 4 items each
// (about 4 MB), beside its lower bound, one bare QXmlStreamReader pass over
// the same bytes that touches the same attributes and element texts. Before
// timing, both sides are checked to see the same orders, items, components,
// images, texts and customers.
#include "bench/BenchWorkload.h"
#include "bench/SideBySide.h"
#include "orders/portal/OnlineOrderReader.h"

#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The generator, the check in main and the printed summary use this one value, so a different size
// needs no other edit.
const int kOrders = BenchSize(500, 50);
constexpr int kItemsPerOrder = 4;
constexpr int kComponentsPerItem = 4;

// Empty until main fills it, and only read after that. Both sides parse this same in-memory
// buffer, so no file access enters the timing.
QByteArray g_document;

QByteArray Number(int n) {
    return QByteArray::number(n);
}

// Builds one Item element from its two indices. Order 12, item 3 gives the key 12-3, hence I12-3,
// S12-3 and IMG12-3; the hyphen keeps keys distinct across orders. The indices also vary the
// values: items 0 to 3 get 1, 2, 3 and 1 copies.
QByteArray MakeItem(int order, int item) {
    const QByteArray key = Number(order) + "-" + Number(item);
    // The package options are markup escaped inside an attribute, so both parsers have entities to
    // resolve here, and the value they see is <o glossy="1"/>.
    QByteArray xml = "<Item key=\"I" + key + "\" shoot-subject=\"S" + key +
                     "\" shoot-job=\"SPRING23\" offer=\"OF1\" "
                     "package=\"PK" +
                     Number(item % 7) +
                     "\" package-options=\"&lt;o glossy=&quot;1&quot;/&gt;\" "
                     "copies=\"" +
                     Number(1 + item % 3) + "\" cost=\"" + Number(10 + item) + ".50\">";
    // Items 0 and 2 of each order carry the contact, subject and folder blocks and items 1 and 3
    // do not, so the reader meets both shapes. None of these elements has a name that BarePass
    // counts.
    if (item % 2 == 0) {
        xml += "<Identify><Contact><Name>Parent " + key + "</Name><Phone>+49 228 555 " + Number(order) +
               "</Phone><Email>parent" + key +
               "@example.com</Email><Notes>Twins, the left one</Notes></Contact>"
               "<Subject><Lastname>Lee</Lastname><Firstname>Sam</Firstname><Id>" +
               key +
               "</Id><Folder>3b</Folder><Extra>glasses</Extra></Subject></Identify>"
               "<Folder><Name>Class 3b</Name><Id>F3b</Id><Folder>Primary</Folder><Extra/></Folder>";
    }
    // One image belongs to the item itself and two more to each component below, which makes 1 + 4
    // x 2 = 9 Image elements per item.
    xml += "<Images><Image sequence=\"1\" image=\"IMG" + key + "\" background=\"B1\"/></Images><Components>";
    for (int component = 0; component < kComponentsPerItem; ++component) {
        // Only component 2 gets a digital-dpi of 300, the others 0; copies run from 1 to 4.
        xml += "<Component product=\"PR" + Number(component) + "\" options=\"matte\" template-code=\"T" +
               Number(component) + "\" copies=\"" + Number(component + 1) + "\" digital-dpi=\"" +
               Number(component == 2 ? 300 : 0) +
               "\"><Images>"
               "<Image sequence=\"1\" image=\"IMG" +
               key +
               "\" background=\"B1\"/>"
               "<Image sequence=\"2\" image=\"IMG" +
               key + "b\" background=\"\"/></Images></Component>";
    }
    xml += "</Components><Texts><Text name=\"Name\" value=\"Sam Lee\"/><Text name=\"Class\" value=\"3b\"/>"
           "<Text name=\"Message\" value=\"Happy birthday, Sam! From all of us, with love.\"/></Texts></Item>";
    return xml;
}

// Joins the orders and then the customers into one document. The newlines after orders, items and
// customers are whitespace-only text, which BarePass skips.
QByteArray MakeDocument() {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<YXOOrders><Orders>\n";
    for (int order = 0; order < kOrders; ++order) {
        const QByteArray n = Number(order);
        // The products, options and postage charges add up to the amount paid: 52.00 + 4.50 + 3.95
        // = 60.45.
        xml += "<Order job=\"SPRING23\" key=\"WEB-" + n + "\" customer=\"C" + n +
               "\" date=\"2019-05-04T13:20:00+02:00\" date-site=\"2019-05-04\" language=\"en\">"
               "<Charges currency=\"EUR\" discount=\"0\"><Charge type=\"products\" value=\"52.00\"/>"
               "<Charge type=\"options\" value=\"4.50\"/><Charge type=\"postage\" value=\"3.95\"/>"
               "<Charge type=\"tax\" value=\"9.84\"/><Charge type=\"tax-included\" value=\"9.84\"/></Charges>"
               "<Payment paid=\"1\" pmt-method=\"card\" pmt-reference=\"REF" +
               n +
               "\" pmt-cc-type=\"visa\" pmt-cc-number=\"xxxx-1111\" pmt-amount=\"60.45\" pmt-currency=\"EUR\"/>"
               "<Delivery><Lastname>Lee</Lastname><Firstname>Kim</Firstname><DeliveryOptionCode>POST"
               "</DeliveryOptionCode><Address><Line>Main Street " +
               n +
               "</Line><Line>Flat 2</Line>"
               "<City>Bonn</City><State>NRW</State><Postal>53111</Postal><Country>Germany</Country>"
               "<CountryCode>DE</CountryCode></Address></Delivery>"
               "<Notes>Please deliver before the school trip on Friday.</Notes>"
               "<Backgrounds><Background key=\"B1\" code=\"blue\" source=\"studio\" description=\"Blue sky\"/>"
               "</Backgrounds><Costs><Cost code=\"frame\" amount=\"4.50\"/></Costs>"
               "<Surcharges><Surcharge code=\"express\" amount=\"0\"/></Surcharges>"
               "<Taxes><Tax type=\"VAT\" tax-rate=\"19\" ex-tax-amount=\"51.77\" tax-amount=\"9.84\"/></Taxes>\n";
        for (int item = 0; item < kItemsPerOrder; ++item)
            xml += MakeItem(order, item) + "\n";
        xml += "</Order>\n";
    }
    xml += "</Orders><Customers>\n";
    // Runs to kOrders because order n names customer C followed by n, so each order's reference
    // has exactly one matching record here.
    for (int customer = 0; customer < kOrders; ++customer) {
        const QByteArray n = Number(customer);
        xml += "<Customer key=\"C" + n + "\" username=\"kim" + n +
               "\"><Lastname>Lee</Lastname>"
               "<Firstname>Kim</Firstname><Address><Line>Main Street " +
               n +
               "</Line><City>Bonn</City>"
               "<Postal>53111</Postal><CountryCode>DE</CountryCode></Address><Email>kim" +
               n +
               "@example.com</Email><Phone>0228 555</Phone><ContactPhone>0228 556</ContactPhone>"
               "<MobilePhone>0170 555</MobilePhone></Customer>\n";
    }
    xml += "</Customers></YXOOrders>\n";
    return xml;
}

// The tally by which the two sides are compared. A new field has to be filled in both ReadRecords
// and BarePass and added to operator==, or the check in main will not cover it.
struct Counts {
    qint64 orders = 0;
    qint64 items = 0;
    qint64 components = 0;
    qint64 images = 0;
    qint64 texts = 0;
    qint64 customers = 0;

    bool operator==(const Counts& o) const {
        return orders == o.orders && items == o.items && components == o.components && images == o.images &&
               texts == o.texts && customers == o.customers;
    }
};

// Parses the bytes into records, then walks them to count. The walk runs inside the timed part
// too, but it only adds up container sizes.
Counts ReadRecords(const QByteArray& bytes) {
    const online::OrderList list = ReadOnlineOrderList(bytes);
    Counts counts;
    counts.orders = list.orders.size();
    counts.customers = list.customers.size();
    for (const online::Order& order : list.orders) {
        counts.items += order.items.size();
        for (const online::Item& item : order.items) {
            counts.texts += item.texts.size();
            counts.images += item.images.size();
            // BarePass has a single count for Component elements, so the sizes of both lists go
            // into one number here.
            counts.components += item.components.size() + item.products.size();
            // The item's own images were added above; these are the ones nested in its components,
            // which BarePass counts under the same element name.
            for (const online::Component& component : item.components)
                counts.images += component.images.size();
        }
    }
    return counts;
}

// The bare pass: every attribute value and every text looked at, without
// building anything.
Counts BarePass(const QByteArray& bytes, qint64& touched) {
    QXmlStreamReader xml(bytes);
    // The document declares no namespaces, and names are compared as written through
    // qualifiedName, so the bound need not pay for resolving prefixes.
    xml.setNamespaceProcessing(false);
    Counts counts;
    // The caller's value is overwritten, not added to, so each call reports one pass.
    touched = 0;
    // A parse error also makes atEnd true, so the loop ends on malformed input as well; the
    // hasError test after it tells the two endings apart.
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            // This refers to text held by the reader and is valid only until the next readNext, so
            // it must not be kept beyond this case. Comparisons are on the whole name: Orders,
            // Images and Texts wrappers are not counted.
            const QStringRef name = xml.qualifiedName();
            if (name == QLatin1String("Order"))
                ++counts.orders;
            else if (name == QLatin1String("Item"))
                ++counts.items;
            else if (name == QLatin1String("Component"))
                ++counts.components;
            else if (name == QLatin1String("Image"))
                ++counts.images;
            else if (name == QLatin1String("Text"))
                ++counts.texts;
            else if (name == QLatin1String("Customer"))
                ++counts.customers;
            // Sizes are in UTF-16 units after entities are resolved, not in bytes of the document:
            // the escaped package options count as 15.
            for (const QXmlStreamAttribute& attribute : xml.attributes())
                touched += attribute.value().size();
            break;
        }
        case QXmlStreamReader::Characters:
            if (!xml.isWhitespace())
                touched += xml.text().size();
            break;
        default:
            break;
        }
    }
    // After an error the counts cover just the part before it, and a shortened pass would be no
    // lower bound, so the run stops.
    if (xml.hasError())
        std::abort();
    return counts;
}

void BM_ReadOrderListVsBareXmlPass(benchmark::State& state) {
    SideBySide pair(state);
    for (auto _ : state) {
        pair.Ours([] { benchmark::DoNotOptimize(ReadRecords(g_document)); });
        pair.Bound([] {
            // Handing the sum to DoNotOptimize keeps the compiler from dropping the additions that
            // make up the pass over values and texts.
            qint64 touched = 0;
            benchmark::DoNotOptimize(BarePass(g_document, touched));
            benchmark::DoNotOptimize(touched);
        });
    }
    // Counts the document once per iteration, although both sides parse it, so the rate refers to
    // a single pass.
    state.SetBytesProcessed(state.iterations() * g_document.size());
}

} // namespace

// Each iteration runs both sides, so the time must come from what is set by hand; the loop's own
// clock would cover the two together.
BENCHMARK(BM_ReadOrderListVsBareXmlPass)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
    // Must come before the checks and the benchmark, which all read the global document.
    g_document = MakeDocument();
    qint64 touched = 0;
    const Counts ours = ReadRecords(g_document);
    const Counts bound = BarePass(g_document, touched);
    // Equality alone would also hold if both sides missed the same elements, so orders and items
    // are compared with the generated numbers as well: 500 orders must give 2000 items. On a
    // mismatch the program exits before anything is timed.
    if (!(ours == bound) || ours.orders != kOrders || ours.items != kOrders * kItemsPerOrder) {
        std::fprintf(stderr,
                     "The records (%lld orders, %lld items, %lld components, %lld images) and the bare pass "
                     "(%lld, %lld, %lld, %lld) do not see the same document\n",
                     static_cast<long long>(ours.orders), static_cast<long long>(ours.items),
                     static_cast<long long>(ours.components), static_cast<long long>(ours.images),
                     static_cast<long long>(bound.orders), static_cast<long long>(bound.items),
                     static_cast<long long>(bound.components), static_cast<long long>(bound.images));
        return EXIT_FAILURE;
    }
    std::printf("%d orders, %lld items, %lld components, %lld images, %lld customers in %lld bytes\n", kOrders,
                static_cast<long long>(ours.items), static_cast<long long>(ours.components),
                static_cast<long long>(ours.images), static_cast<long long>(ours.customers),
                static_cast<long long>(g_document.size()));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
