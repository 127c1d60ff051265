/*
 * Turns the portal's order list, an XML document, into order and customer records in one forward
 * pass, without building a tree of it. ReadOnlineOrderList checks the body's size and runs a
 * Reader, whose methods follow the nesting of the elements and share one stream position, so each
 * must leave the stream just past the end tag of its own element. Tokens come through Next, which
 * limits the depth and refuses document types; the records of repeated elements are counted
 * against a memory budget by Emplace. Unknown elements and repeats of a part that counts once are
 * skipped. A fault throws Refused, which becomes OnlineOrderListError, so the caller gets the
 * whole list or none of it.
 */
#include "orders/portal/OnlineOrderReader.h"

#include "orders/portal/OnlineOrderValues_p.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

namespace online {

namespace {

// The translation is looked up by this context and the exact source text, so a text changed in the
// code falls back to the untranslated one until the translations follow. The size error at the end
// of the file uses the same context.
QString ReaderTr(const char* text) {
    return QCoreApplication::translate("OnlineOrderReader", text);
}

// Records made from an element's attributes alone.
CodedAmount ReadCodedAmount(const QXmlStreamAttributes& a) {
    // Serves both costs and surcharges, which carry the same two attributes. A missing code
    // attribute gives an empty string, just as an empty one does.
    return CodedAmount{a.value(QLatin1String("code")).toString(), ReadAmount(a.value(QLatin1String("amount")))};
}

Tax ReadTax(const QXmlStreamAttributes& a) {
    return Tax{a.value(QLatin1String("type")).toString(), ReadAmount(a.value(QLatin1String("tax-rate"))),
               ReadAmount(a.value(QLatin1String("ex-tax-amount"))), ReadAmount(a.value(QLatin1String("tax-amount")))};
}

ItemImage ReadItemImage(const QXmlStreamAttributes& a) {
    // The sequence goes through ReadNumber here, while ReadComponentImage keeps its sequence as
    // the text that came.
    return ItemImage{ReadNumber(a.value(QLatin1String("sequence"))), a.value(QLatin1String("image")).toString(),
                     a.value(QLatin1String("background")).toString()};
}

ComponentImage ReadComponentImage(const QXmlStreamAttributes& a) {
    return ComponentImage{a.value(QLatin1String("sequence")).toString(), a.value(QLatin1String("image")).toString(),
                          a.value(QLatin1String("background")).toString()};
}

ItemText ReadItemText(const QXmlStreamAttributes& a) {
    return ItemText{a.value(QLatin1String("name")).toString(), a.value(QLatin1String("value")).toString()};
}

// What a record costs beyond its own size: the list's slot and the
// allocation that holds it.
constexpr qint64 kRecordOverhead = 32;

// Ends the reading at the first fault; the reader's error says which.
struct Refused {};

// One pass over the document, each Read function starting at the start tag
// of its element and ending after its end tag.
class Reader {
public:
    // The memory allowed for records grows with the document but never falls below minRecordBytes.
    // With a minimum of 1000 and 10 record bytes per byte, a body of 50 bytes may use 1000 and one
    // of 500 bytes may use 5000.
    Reader(const QByteArray& body, const OnlineOrderLimits& limits)
        : m_xml(body), m_limits(limits),
          m_maxRecordBytes(std::max(limits.minRecordBytes, limits.recordBytesPerByte * body.size())) {
        // Names are compared as they are written, prefix included. An element with a prefix
        // therefore matches none of the names below and is skipped, and a prefix that is not
        // declared is no error.
        m_xml.setNamespaceProcessing(false);
    }

    OrderList Read();
    QString Error() const;

private:
    using Token = QXmlStreamReader::TokenType;

    [[noreturn]] void Refuse(const QString& reason);
    Token Next();
    // Moves to the next child element; false at the element's end tag.
    bool NextChild();
    void Skip();
    // Compares the whole name and its case, so Country and CountryCode or Order and Orders are
    // never mistaken for each other.
    bool Is(QLatin1String name) const { return m_xml.qualifiedName() == name; }
    // Gives an empty string for a missing attribute. The attributes are fetched as a temporary
    // that is gone when the call returns, so no copy is held while the stream reads on.
    QString Attribute(QLatin1String name) const { return m_xml.attributes().value(name).toString(); }
    QString Text();
    using Fields = std::initializer_list<std::pair<QLatin1String, QString*>>;
    // At a child element: when it is one of the fields and the first of its
    // name (seen holds a bit per field), reads its text into the field.
    // False when the element is not a field; a later one of a field's name
    // is skipped.
    bool TakeField(Fields fields, unsigned& seen);
    // Reads the children: the first of each field's name into the field,
    // any other to other (which answers whether it took it), the rest
    // skipped.
    template <class Other>
    void ReadFields(Fields fields, Other&& other);
    void ReadFields(Fields fields) {
        ReadFields(fields, [] { return false; });
    }

    // A new record at the end of the list, read in place (records are
    // large, and a list copies what it is given), counted against the
    // records' share of memory.
    template <class T>
    T& Emplace(QList<T>& list);

    void ReadRoot(OrderList& list);
    void ReadOrder(Order& order);
    void ReadCharges(Order& order);
    void ReadPayment(Payment& payment);
    Address ReadAddress();
    QList<Background> ReadBackgrounds();
    // The children of a name, each made into a record from its attributes
    // alone; other children skipped.
    template <class Make>
    auto ReadEach(QLatin1String element, Make make) -> QList<decltype(make(QXmlStreamAttributes()))>;
    void ReadItem(Item& item);
    Identify ReadIdentify();
    QList<Component> ReadComponents(QLatin1String element, bool withImages);
    QList<Customer> ReadCustomers();

    // Holds the stream position and, after a failure, the error text that Error reports.
    QXmlStreamReader m_xml;
    OnlineOrderLimits m_limits;
    // The number of elements now open, kept by Next alone; code that read a token straight from
    // m_xml would upset it.
    int m_depth = 0;
    // Runs over the whole document and only grows: records dropped later, such as repeated
    // backgrounds, stay counted.
    qint64 m_recordBytes = 0;
    qint64 m_maxRecordBytes = 0;
};

// Puts the reason into the stream reader before throwing, because Refused itself carries nothing.
// Error then finds the refusals made here and the parser's own errors in the same place, with the
// position where the reading stopped.
void Reader::Refuse(const QString& reason) {
    m_xml.raiseError(reason);
    throw Refused();
}

// The one place where tokens are taken from the stream, so the depth limit and the refusals below
// hold inside skipped elements too.
Reader::Token Reader::Next() {
    const Token token = m_xml.readNext();
    switch (token) {
    case QXmlStreamReader::StartElement:
        // Counts before it compares, so exactly maxDepth levels are accepted: with a limit of 3,
        // the start tag of a fourth nested element ends the reading.
        if (++m_depth > m_limits.maxDepth)
            Refuse(ReaderTr("Elements are nested deeper than %1 levels.").arg(m_limits.maxDepth));
        break;
    case QXmlStreamReader::EndElement:
        --m_depth;
        break;
    case QXmlStreamReader::DTD:
        // Refuse does not return, so the case needs no break. A document type stands before the
        // root element, so such a document is refused before a record is made.
        Refuse(ReaderTr("The document declares a document type or entities, which an order list never does."));
    // Character references and the predefined entities such as &amp; arrive as ordinary characters
    // and do not come here.
    case QXmlStreamReader::EntityReference:
        Refuse(ReaderTr("The document refers to an entity that it does not declare."));
    // The parser has already recorded its own error, so none is raised that would replace its
    // text. A body that is cut off ends here as well.
    case QXmlStreamReader::Invalid:
        throw Refused();
    default:
        break;
    }
    return token;
}

template <class T>
T& Reader::Emplace(QList<T>& list) {
    // Counts the new record before it is appended, so the one that would pass the limit is never
    // made. A record type of 200 bytes counts as 232; with a limit of 1000 four of them fit (928)
    // and the fifth (1160) is refused. The characters of the strings in a record are not part of
    // the count.
    m_recordBytes += qint64(sizeof(T)) + kRecordOverhead;
    if (m_recordBytes > m_maxRecordBytes)
        Refuse(ReaderTr("It holds too many elements for its size: their records would take more than %1 bytes.")
                       .arg(m_maxRecordBytes));
    list.append(T());
    // The reference is meant for filling the record until the same list grows again. Records
    // nested in it go into lists of their own and do not disturb it.
    return list.last();
}

// Relies on the previous child having been read past its end tag. Were a child left open, its end
// tag would be taken for the parent's, and the loop of the caller would stop too early. Text and
// comments between the children are passed over.
bool Reader::NextChild() {
    for (;;) {
        const Token token = Next();
        if (token == QXmlStreamReader::StartElement)
            return true;
        if (token == QXmlStreamReader::EndElement)
            return false;
    }
}

// Starts at the element's start tag and counts the elements opened inside it. For an A that holds
// one B, B's start tag raises level to 1, B's end tag lowers it to 0, and A's end tag meets 0 and
// returns. It loops instead of calling itself, so deep nesting costs no stack.
void Reader::Skip() {
    for (int level = 0;;) {
        const Token token = Next();
        if (token == QXmlStreamReader::StartElement)
            ++level;
        else if (token == QXmlStreamReader::EndElement && level-- == 0)
            return;
    }
}

// Gathers the text of the element and of the elements within it, in document order. Notes holding
// "one ", an element with "two", and " three" give "one two three". An element with nothing but
// white space gives an empty string.
QString Reader::Text() {
    QString text;
    // Adjacent character data forms one text node; one made only of white
    // space is dropped. CDATA sections count as they are.
    QString run;
    // Stays true only while each piece of the run is white space, since the parser may deliver one
    // text in several pieces. White space that adjoins other text in the same run is therefore
    // kept.
    bool blankRun = true;
    const auto endRun = [&] {
        if (!blankRun)
            text += run;
        run.clear();
        blankRun = true;
    };
    for (int level = 0;;) {
        const Token token = Next();
        if (token == QXmlStreamReader::Characters) {
            if (m_xml.isCDATA()) {
                // The run before a CDATA section is closed first, which keeps the text in order
                // and lets its blankness be judged without the section's content.
                endRun();
                text += m_xml.text();
            } else {
                run += m_xml.text();
                blankRun = blankRun && m_xml.isWhitespace();
            }
            continue;
        }
        // Any token other than character data ends the run, comments included. It has to happen
        // before the return below, or the text after the last inner tag would be lost.
        endRun();
        if (token == QXmlStreamReader::StartElement)
            ++level;
        else if (token == QXmlStreamReader::EndElement && level-- == 0)
            return text;
    }
}

// Each field's bit follows from its place in the list, so one seen value must be used with one and
// the same list. In a list of Lastname and Firstname, reading Firstname sets bit 2; a second
// Firstname finds it set and is skipped. An empty first element sets its bit too, so a later one
// does not fill the gap.
bool Reader::TakeField(Fields fields, unsigned& seen) {
    unsigned bit = 1;
    for (const auto& field : fields) {
        if (Is(field.first)) {
            if (seen & bit)
                Skip();
            else
                *field.second = Text();
            seen |= bit;
            return true;
        }
        bit <<= 1;
    }
    return false;
}

template <class Other>
void Reader::ReadFields(Fields fields, Other&& other) {
    unsigned seen = 0;
    while (NextChild()) {
        // The order of the tests matters: other is asked only about elements that are no field.
        // When it answers true it must have read the element to its end tag, and when it answers
        // false it must not have moved the stream, because Skip then starts from the element's
        // start tag.
        if (!TakeField(fields, seen) && !other())
            Skip();
    }
}

template <class Make>
auto Reader::ReadEach(QLatin1String element, Make make) -> QList<decltype(make(QXmlStreamAttributes()))> {
    QList<decltype(make(QXmlStreamAttributes()))> records;
    while (NextChild()) {
        if (Is(element))
            Emplace(records) = make(m_xml.attributes());
        // Runs for matching elements as well, to pass their children and end tag. The attributes
        // have to be taken before it, as the next token replaces them.
        Skip();
    }
    return records;
}

OrderList Reader::Read() {
    OrderList list;
    while (!m_xml.atEnd()) {
        // Whatever stands before or after the root element, such as comments, is passed over. A
        // root of another name yields an empty list, not an error.
        if (Next() != QXmlStreamReader::StartElement)
            continue;
        if (Is(QLatin1String("YXOOrders")))
            ReadRoot(list);
        else
            Skip(); // not an order list: nothing in it is read
    }
    if (m_xml.hasError())
        throw Refused();
    return list;
}

QString Reader::Error() const {
    return ReaderTr("The order list is not a valid order document (line %1, column %2): %3")
            .arg(m_xml.lineNumber())
            .arg(m_xml.columnNumber())
            .arg(m_xml.errorString());
}

// Orders and Customers may come in either order, and only the first of each is read. An order's
// customer key is not compared with the customers here.
void Reader::ReadRoot(OrderList& list) {
    bool orders = false;
    bool customers = false;
    while (NextChild()) {
        if (Is(QLatin1String("Orders")) && !orders) {
            orders = true;
            // This inner loop takes the end tag of Orders, so the outer loop goes on with the next
            // child of the root.
            while (NextChild()) {
                if (Is(QLatin1String("Order")))
                    ReadOrder(Emplace(list.orders));
                else
                    Skip();
            }
        } else if (Is(QLatin1String("Customers")) && !customers) {
            customers = true;
            list.customers = ReadCustomers();
        } else {
            Skip();
        }
    }
}

void Reader::ReadOrder(Order& order) {
    {
        // Let go of the reader's attributes before it reads on: a copy
        // held would make it copy them at the next element.
        const QXmlStreamAttributes attributes = m_xml.attributes();
        order.job = attributes.value(QLatin1String("job")).toString();
        order.key = attributes.value(QLatin1String("key")).toString();
        order.customer = attributes.value(QLatin1String("customer")).toString();
        order.created = ReadDateTime(attributes.value(QLatin1String("date")));
        const QStringRef dateSite = attributes.value(QLatin1String("date-site"));
        // Without a site date, the order's date is the day its creation time falls on in the time
        // zone of the machine running the import. A creation time of 23:30 UTC gives the next day
        // on a machine one hour ahead.
        order.date = dateSite.isEmpty() ? order.created.toLocalTime().date() : ReadDate(dateSite);
        order.language = attributes.value(QLatin1String("language")).toString();
    }

    enum : unsigned {
        kCharges = 1,
        kPayment = 2,
        kDelivery = 4,
        kNotes = 8,
        kBackgrounds = 16,
        kCosts = 32,
        kSurcharges = 64,
        kTaxes = 128
    };
    unsigned seen = 0;
    // Marks the part as seen while testing it, so it must stand behind the Is test; asked first,
    // it would mark parts that have not come yet. After Charges and Notes, seen is 1 + 8 = 9; a
    // second Notes finds its bit set, fails every later name test and ends in Skip.
    const auto first = [&seen](unsigned part) {
        const bool isFirst = !(seen & part);
        seen |= part;
        return isFirst;
    };
    while (NextChild()) {
        if (Is(QLatin1String("Item")))
            ReadItem(Emplace(order.items));
        else if (Is(QLatin1String("Charges")) && first(kCharges))
            ReadCharges(order);
        else if (Is(QLatin1String("Payment")) && first(kPayment))
            ReadPayment(order.payment);
        else if (Is(QLatin1String("Delivery")) && first(kDelivery)) {
            // Address has children of its own and so cannot be one of the text fields. The flag
            // lets only the first one through; for a second the lambda answers false and
            // ReadFields skips it.
            Delivery& delivery = order.delivery;
            bool address = false;
            ReadFields({{QLatin1String("Lastname"), &delivery.lastname},
                        {QLatin1String("Firstname"), &delivery.firstname},
                        {QLatin1String("DeliveryOptionCode"), &delivery.deliveryOptionCode}},
                       [&] {
                           if (!Is(QLatin1String("Address")) || address)
                               return false;
                           address = true;
                           delivery.address = ReadAddress();
                           return true;
                       });
        } else if (Is(QLatin1String("Notes")) && first(kNotes))
            order.notes = Text();
        else if (Is(QLatin1String("Backgrounds")) && first(kBackgrounds))
            order.backgrounds = ReadBackgrounds();
        else if (Is(QLatin1String("Costs")) && first(kCosts))
            order.costs = ReadEach(QLatin1String("Cost"), ReadCodedAmount);
        else if (Is(QLatin1String("Surcharges")) && first(kSurcharges))
            order.surcharges = ReadEach(QLatin1String("Surcharge"), ReadCodedAmount);
        else if (Is(QLatin1String("Taxes")) && first(kTaxes))
            order.taxes = ReadEach(QLatin1String("Tax"), ReadTax);
        else
            Skip();
    }
}

void Reader::ReadCharges(Order& order) {
    order.currency = Attribute(QLatin1String("currency"));
    Charges& charges = order.charges;
    // Read before the children, so a Charge of type discount overrides the attribute: discount="5"
    // followed by such a charge with the value 3 leaves 3.
    charges.discount = ReadAmount(m_xml.attributes().value(QLatin1String("discount")));
    // A later charge of a type replaces the earlier value.
    const std::pair<QLatin1String, double*> types[] = {
            {QLatin1String("products"), &charges.products},
            {QLatin1String("options"), &charges.options},
            {QLatin1String("discount"), &charges.discount},
            {QLatin1String("deductions"), &charges.deductions},
            {QLatin1String("postage"), &charges.postage},
            {QLatin1String("surcharge"), &charges.surcharge},
            {QLatin1String("tax"), &charges.tax},
            {QLatin1String("tax-included"), &charges.taxIncluded},
            {QLatin1String("cc-surcharge"), &charges.ccSurcharge},
    };
    while (NextChild()) {
        if (Is(QLatin1String("Charge"))) {
            // The copy of the attributes ends with this block, before Skip reads on. A charge
            // whose type is not in the table changes nothing.
            const QXmlStreamAttributes attributes = m_xml.attributes();
            const QStringRef type = attributes.value(QLatin1String("type"));
            for (const auto& entry : types) {
                if (type == entry.first) {
                    *entry.second = ReadAmount(attributes.value(QLatin1String("value")));
                    break;
                }
            }
        }
        Skip();
    }
}

// The payment lies entirely in the attributes. The inner block releases them before Skip passes
// any children and the end tag.
void Reader::ReadPayment(Payment& payment) {
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        payment.paid = attributes.value(QLatin1String("paid")).toString();
        payment.method = attributes.value(QLatin1String("pmt-method")).toString();
        payment.reference = attributes.value(QLatin1String("pmt-reference")).toString();
        payment.ccType = attributes.value(QLatin1String("pmt-cc-type")).toString();
        payment.ccNumber = attributes.value(QLatin1String("pmt-cc-number")).toString();
        payment.amount = ReadAmount(attributes.value(QLatin1String("pmt-amount")));
        payment.currency = attributes.value(QLatin1String("pmt-currency")).toString();
        payment.failureReason = attributes.value(QLatin1String("pmt-failure-reason")).toString();
    }
    Skip();
}

Address Reader::ReadAddress() {
    Address address;
    ReadFields({{QLatin1String("City"), &address.city},
                {QLatin1String("State"), &address.state},
                {QLatin1String("Postal"), &address.postal},
                {QLatin1String("Country"), &address.country},
                {QLatin1String("CountryCode"), &address.countryCode}},
               [&] {
                   if (!Is(QLatin1String("Line")))
                       return false;
                   // A line feed before every line once some text is gathered.
                   const QString line = Text();
                   // Empty lines at the start leave no trace, while later ones are kept. The lines
                   // "", "A", "", "B" become "A", an empty line and "B", because the first line
                   // feed is added only when "A" is already there.
                   if (!address.lines.isEmpty())
                       address.lines += QLatin1Char('\n');
                   address.lines += line;
                   return true;
               });
    return address;
}

QList<Background> Reader::ReadBackgrounds() {
    QList<Background> backgrounds;
    const QList<Background> read = ReadEach(QLatin1String("Background"), [](const QXmlStreamAttributes& a) {
        return Background{a.value(QLatin1String("key")).toString(), a.value(QLatin1String("code")).toString(),
                          a.value(QLatin1String("source")).toString(),
                          a.value(QLatin1String("description")).toString()};
    });
    // A later background of a key replaces the texts of the earlier one.
    for (const Background& background : read) {
        // A repeated key keeps the place of its first background and takes the content of its
        // last. The keys A, B, A give two records: A with the later texts, then B.
        auto same = std::find_if(backgrounds.begin(), backgrounds.end(),
                                 [&background](const Background& b) { return b.key == background.key; });
        if (same != backgrounds.end())
            *same = background;
        else
            backgrounds << background;
    }
    return backgrounds;
}

void Reader::ReadItem(Item& item) {
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        item.key = attributes.value(QLatin1String("key")).toString();
        item.shootSubject = attributes.value(QLatin1String("shoot-subject")).toString();
        item.shootFamily = attributes.value(QLatin1String("shoot-family")).toString();
        item.shootFolder = attributes.value(QLatin1String("shoot-folder")).toString();
        item.shootTicket = attributes.value(QLatin1String("shoot-ticket")).toString();
        item.shootJob = attributes.value(QLatin1String("shoot-job")).toString();
        item.offer = attributes.value(QLatin1String("offer")).toString();
        item.package = attributes.value(QLatin1String("package")).toString();
        item.packageQualifier = attributes.value(QLatin1String("package-qualifier")).toString();
        item.packageOptions = attributes.value(QLatin1String("package-options")).toString();
        item.copies = ReadCount(attributes.value(QLatin1String("copies")));
        item.cost = ReadAmount(attributes.value(QLatin1String("cost")));
    }

    enum : unsigned { kIdentify = 1, kFolder = 2, kImages = 4, kComponents = 8, kProducts = 16, kTexts = 32 };
    unsigned seen = 0;
    // Works as in ReadOrder: the name is tested first, and a repeated part falls through to Skip.
    const auto first = [&seen](unsigned part) {
        const bool isFirst = !(seen & part);
        seen |= part;
        return isFirst;
    };
    // Held apart from the item until all children are read, because Folder may stand before or
    // after Identify.
    std::optional<IdentifyFolder> folder;
    while (NextChild()) {
        if (Is(QLatin1String("Identify")) && first(kIdentify)) {
            item.identify = ReadIdentify();
        } else if (Is(QLatin1String("Folder")) && first(kFolder)) {
            folder.emplace();
            ReadFields({{QLatin1String("Name"), &folder->name},
                        {QLatin1String("Id"), &folder->id},
                        {QLatin1String("Folder"), &folder->folder},
                        {QLatin1String("Extra"), &folder->extra}});
        } else if (Is(QLatin1String("Images")) && first(kImages)) {
            item.images = ReadEach(QLatin1String("Image"), ReadItemImage);
        } else if (Is(QLatin1String("Components")) && first(kComponents)) {
            item.components = ReadComponents(QLatin1String("Component"), true);
        } else if (Is(QLatin1String("Products")) && first(kProducts)) {
            item.products = ReadComponents(QLatin1String("Product"), false);
        } else if (Is(QLatin1String("Texts")) && first(kTexts)) {
            item.texts = ReadEach(QLatin1String("Text"), ReadItemText);
        } else {
            Skip();
        }
    }
    // The item's folder details count only for an item to be identified.
    if (item.identify)
        item.identify->folder = folder;
}

// The optional members themselves tell whether a part was read, so no flags are needed. An empty
// first Contact is still present afterwards, and a second one is skipped.
Identify Reader::ReadIdentify() {
    Identify identify;
    while (NextChild()) {
        if (Is(QLatin1String("Contact")) && !identify.contact) {
            IdentifyContact& contact = identify.contact.emplace();
            ReadFields({{QLatin1String("Name"), &contact.name},
                        {QLatin1String("Phone"), &contact.phone},
                        {QLatin1String("Email"), &contact.email},
                        {QLatin1String("Notes"), &contact.notes}});
        } else if (Is(QLatin1String("Subject")) && !identify.subject) {
            IdentifySubject& subject = identify.subject.emplace();
            ReadFields({{QLatin1String("Lastname"), &subject.lastname},
                        {QLatin1String("Firstname"), &subject.firstname},
                        {QLatin1String("Id"), &subject.id},
                        {QLatin1String("Folder"), &subject.folder},
                        {QLatin1String("Extra"), &subject.extra}});
        } else if (Is(QLatin1String("Family")) && !identify.family) {
            IdentifyFamily& family = identify.family.emplace();
            ReadFields({{QLatin1String("Name"), &family.name},
                        {QLatin1String("Members"), &family.members},
                        {QLatin1String("Id"), &family.id},
                        {QLatin1String("Folder"), &family.folder},
                        {QLatin1String("Extra"), &family.extra}});
        } else {
            Skip();
        }
    }
    return identify;
}

// Reads both the components and the products of an item, which share one record type. For products
// withImages is false, so an Images element is skipped and the record's image list stays empty.
QList<Component> Reader::ReadComponents(QLatin1String element, bool withImages) {
    QList<Component> components;
    while (NextChild()) {
        if (!Is(element)) {
            Skip();
            continue;
        }
        Component& component = Emplace(components);
        {
            const QXmlStreamAttributes attributes = m_xml.attributes();
            component.product = attributes.value(QLatin1String("product")).toString();
            component.options = attributes.value(QLatin1String("options")).toString();
            component.templateCode = attributes.value(QLatin1String("template-code")).toString();
            component.copies = ReadCount(attributes.value(QLatin1String("copies")));
            component.digitalDpi = ReadCount(attributes.value(QLatin1String("digital-dpi")));
        }
        bool images = false;
        while (NextChild()) {
            if (withImages && Is(QLatin1String("Images")) && !images) {
                images = true;
                component.images = ReadEach(QLatin1String("Image"), ReadComponentImage);
            } else {
                Skip();
            }
        }
    }
    return components;
}

QList<Customer> Reader::ReadCustomers() {
    QList<Customer> customers;
    while (NextChild()) {
        if (!Is(QLatin1String("Customer"))) {
            Skip();
            continue;
        }
        Customer& customer = Emplace(customers);
        customer.key = Attribute(QLatin1String("key"));
        customer.username = Attribute(QLatin1String("username"));
        // The three numbers are gathered first because their elements may come in any order; the
        // customer's one phone is chosen from them only when all children have been read.
        QString phone;
        QString contactPhone;
        QString mobilePhone;
        bool address = false;
        ReadFields({{QLatin1String("Lastname"), &customer.lastname},
                    {QLatin1String("Firstname"), &customer.firstname},
                    {QLatin1String("Email"), &customer.email},
                    {QLatin1String("Phone"), &phone},
                    {QLatin1String("ContactPhone"), &contactPhone},
                    {QLatin1String("MobilePhone"), &mobilePhone}},
                   [&] {
                       if (!Is(QLatin1String("Address")) || address)
                           return false;
                       address = true;
                       customer.address = ReadAddress();
                       return true;
                   });
        customer.phone = CustomerPhone(phone, contactPhone, mobilePhone);
    }
    return customers;
}

} // namespace

} // namespace online

// what() carries the text as UTF-8, while m_text keeps it as the QString it was.
OnlineOrderListError::OnlineOrderListError(const QString& text)
    : std::runtime_error(text.toStdString()), m_text(text) {}

online::OrderList ReadOnlineOrderList(const QByteArray& body, const OnlineOrderLimits& limits) {
    // An empty answer counts as a list without orders, not as a fault; the parser would refuse it
    // as a document that ends too early.
    if (body.isEmpty())
        return online::OrderList();
    // Tested before the parser sees a byte. A body of exactly maxBytes is still read.
    if (body.size() > limits.maxBytes) {
        throw OnlineOrderListError(
                QCoreApplication::translate("OnlineOrderReader",
                                            "The order list is %1 bytes long, more than the limit of %2 bytes.")
                        .arg(body.size())
                        .arg(limits.maxBytes));
    }
    // Made outside the try block so that the handler can still ask it for the error text and
    // position.
    online::Reader reader(body, limits);
    try {
        return reader.Read();
    } catch (const online::Refused&) {
        throw OnlineOrderListError(reader.Error());
    }
}
