#pragma once
// The automatic suggestion: the searches made with an item's supplied data,
// names swapped and parts left out, in a fixed order; the first that finds
// exactly one entity names it.
#include "document/ObjectRef.h"
#include "document/orders/OrderItemIdentify.h"
#include "document/orders/OrderItemIdentifyIterator.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

using IdentifySearch = std::function<std::unique_ptr<COrderItemIdentifyIterator>(const COrderItemIdentifiyObject&)>;

// The one candidate of a search (at most two steps of the iterator); none
// for no iterator, no candidate or more than one.
std::optional<ObjectRef> UniqueCandidate(COrderItemIdentifyIterator* candidates);

// The search objects for the supplied data in the order they are tried
// (values trimmed; none for other kinds).
std::vector<std::unique_ptr<COrderItemIdentifiyObject>> SuggestionSearches(const COrderItemIdentifiyObject& supplied);

// The first unique candidate of the searches, or the empty reference.
ObjectRef SuggestEntity(const COrderItemIdentifiyObject& supplied, const IdentifySearch& search);
