#pragma once
// The shoot fields of every subject of one job, by subject id: each
// subject's unique id and display name encoded as the file's two fields, all
// of them one after the other in one buffer. Where each subject's fields
// stand is indexed by number when the ids are numbers close together (a
// look-up then touches one entry where a hash touches three: the walk over
// the items comes to the subjects in no order of theirs), else hashed.
#include "base/archive/ObjectId.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class CTheDocument;

class OrdersExportSubjects {
public:
    // Reads every subject of the job open in the document.
    void Read(CTheDocument& document, char delimiter);
    // The subject's fields; none when the job does not hold it.
    std::optional<std::string_view> Find(const QString& id) const;
    // The number of subjects read.
    std::size_t Count() const { return m_count; }

private:
    struct Span {
        int at;
        int size; // -1: no subject
    };

    std::string_view FieldsAt(const Span& span) const;

    QByteArray m_fields;
    std::uint32_t m_firstNumber = 0;
    std::vector<Span> m_byNumber; // from m_firstNumber, when indexed by number
    ObjectIdHashMap<Span> m_byId; // otherwise
    std::size_t m_count = 0;
};
