/*
 * Proposes an entity by trying searches one after another, the fuller ones first, until one has a
 * single result. SuggestionSearches builds the whole list from the data's concrete type;
 * SuggestEntity then runs it through the caller's callback and lets UniqueCandidate judge the
 * results. An empty or ambiguous result moves on to the next search, and nothing more is asked
 * after a hit.
 */
#include "orders/identify/IdentifySuggestions.h"

std::optional<ObjectRef> UniqueCandidate(COrderItemIdentifyIterator* candidates) {
    if (!candidates || !candidates->Next())
        return std::nullopt;
    // Read before the second step, because that step moves the iterator on.
    const ObjectRef first = candidates->GetObject();
    if (candidates->Next())
        return std::nullopt;
    return first;
}

namespace {

using Searches = std::vector<std::unique_ptr<COrderItemIdentifiyObject>>;

void SubjectSearches(const COrderItemIdentifiySubject& s, Searches& out) {
    const QString L = s.Lastname.trimmed(), F = s.Firstname.trimmed(), I = s.ID.trimmed(), D = s.Folder.trimmed();
    const QString none;
    auto add = [&out, &none](const QString& last, const QString& first, const QString& id, const QString& folder) {
        out.push_back(std::make_unique<COrderItemIdentifiySubject>(last, first, id, folder, none));
    };
    add(L, F, I, D);
    add(F, L, I, D);
    // The conditions here and below avoid repeats: without a folder, leaving it out would give the
    // first two searches again. Neither folder nor ID makes 2 searches, one of them 4, both 8.
    if (!D.isEmpty()) {
        add(L, F, I, none);
        add(F, L, I, none);
    }
    if (!I.isEmpty()) {
        add(L, F, none, D);
        add(F, L, none, D);
    }
    if (!D.isEmpty() && !I.isEmpty()) {
        add(L, F, none, none);
        add(F, L, none, none);
    }
}

// Families and folders: name and ID, swapped and alone.
template <class Make>
void NameIdSearches(const QString& name, const QString& id, Searches& out, Make make) {
    const QString N = name.trimmed(), I = id.trimmed(), none;
    out.push_back(make(N, I));
    out.push_back(make(I, N));
    // Without an ID the pair above is already the name alone in either role, so the list ends at 2
    // searches instead of 6.
    if (!I.isEmpty()) {
        out.push_back(make(N, none));
        out.push_back(make(none, N));
        out.push_back(make(I, none));
        out.push_back(make(none, I));
    }
}

} // namespace

Searches SuggestionSearches(const COrderItemIdentifiyObject& supplied) {
    Searches searches;
    const QString none;
    if (auto subject = dynamic_cast<const COrderItemIdentifiySubject*>(&supplied)) {
        SubjectSearches(*subject, searches);
    } else if (auto family = dynamic_cast<const COrderItemIdentifiyFamily*>(&supplied)) {
        NameIdSearches(family->Name, family->ID, searches, [&none](const QString& n, const QString& i) {
            return std::make_unique<COrderItemIdentifiyFamily>(n, none, i, none, none);
        });
    } else if (auto folder = dynamic_cast<const COrderItemIdentifiyFolder*>(&supplied)) {
        NameIdSearches(folder->Name, folder->ID, searches, [&none](const QString& n, const QString& i) {
            return std::make_unique<COrderItemIdentifiyFolder>(n, i, none, none);
        });
    }
    return searches;
}

ObjectRef SuggestEntity(const COrderItemIdentifiyObject& supplied, const IdentifySearch& search) {
    for (const auto& object : SuggestionSearches(supplied)) {
        auto candidates = search(*object);
        if (auto unique = UniqueCandidate(candidates.get()))
            return *unique;
    }
    return {};
}
