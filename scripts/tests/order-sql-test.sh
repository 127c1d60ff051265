#!/usr/bin/env bash
# The order-table SQL check on a planted tree: statements in the order
# tables' unit, the tests and the schema scripts, captions, includes and
# comments pass; a statement naming an order table anywhere else fails,
# also when split over literals.
set -euo pipefail
check=$(cd "$(dirname "$0")/.." && pwd)/check-order-sql.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/document/orders" "$work/document/schema" "$work/room/tests"
cat > "$work/document/orders/OrderTablesReads.cpp" <<'CODE'
const char* kRead = "SELECT OrderKey FROM Orders LEFT JOIN Customers USING (CustomerID)";
CODE
echo 'const char* k = "UPDATE OrderComponents SET Status=1";' > "$work/document/schema/JobSchema.cpp"
echo 'const char* k = "SELECT * FROM OrderItems";' > "$work/room/tests/ReaderTest.cpp"
cat > "$work/room/Clean.cpp" <<'CODE'
#include "delivery/DigitalDeliveryTask.h"
// Reads the Orders rows FROM Orders through the order tables' unit.
const char* kCaption = "&Orders";
const char* kOption = "Orders Export Path";
const char* kOther = "SELECT Name FROM OrdersArchive JOIN Products USING (ProductID)";
CODE

expect() { # expected-exit description [file text [path]]
  rm -f "$work/room/Planted.cpp" "$work/document/orders/OrderReads.cpp"
  [ $# -lt 3 ] || printf '%s\n' "$3" > "$work/${4:-room/Planted.cpp}"
  python3 "$check" "$work" >"$work/out" 2>&1 && got=0 || got=1
  if [ "$got" != "$1" ]; then
    cat "$work/out"
    echo "FAIL: $2 (exit $got, expected $1)"
    exit 1
  fi
  echo "ok: $2"
}

expect 0 "statements in the unit, the tests and the schema; captions, includes, comments"
expect 1 "a SELECT from an order table" 'auto s = "SELECT OrderKey FROM Orders WHERE OrderID=?";'
expect 1 "a JOIN split over literals" 'auto s = "SELECT Name FROM Jobs LEFT JOIN "
    "Retouches USING (JobID)";'
expect 1 "a column qualified by an order table" 'auto w = "Orders.Source IN (1,2)";'
expect 1 "an INSERT in back quotes" 'auto s = "INSERT INTO `Customers` (CustomerKey) VALUES (?)";'
expect 1 "a digital-delivery table" 'auto s = "delete from DigitalDeliveryQueue WHERE OrderID=?";'
expect 1 "the order store's own folder outside the unit" 'auto s = "UPDATE OrderComponents SET Status=?";' \
  document/orders/OrderReads.cpp

