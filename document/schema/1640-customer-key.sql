-- One customer row per customer key: the order import stores a customer by
-- its key, adding it or updating the row that has it. A database that holds
-- a key more than once keeps the row of the lowest id; the orders, tickets
-- and pre-orders that named another row of that key name the kept one. Each
-- statement stands alone, so a step run again finds nothing left to do.

UPDATE Orders
  JOIN Customers ON Customers.CustomerID = Orders.CustomerID
  JOIN (SELECT CustomerKey, MIN(CustomerID) AS KeptID FROM Customers
        WHERE CustomerKey IS NOT NULL GROUP BY CustomerKey HAVING COUNT(*) > 1) AS Kept
    ON Kept.CustomerKey = Customers.CustomerKey
  SET Orders.CustomerID = Kept.KeptID
  WHERE Customers.CustomerID <> Kept.KeptID;

UPDATE Tickets
  JOIN Customers ON Customers.CustomerID = Tickets.CustomerID
  JOIN (SELECT CustomerKey, MIN(CustomerID) AS KeptID FROM Customers
        WHERE CustomerKey IS NOT NULL GROUP BY CustomerKey HAVING COUNT(*) > 1) AS Kept
    ON Kept.CustomerKey = Customers.CustomerKey
  SET Tickets.CustomerID = Kept.KeptID
  WHERE Customers.CustomerID <> Kept.KeptID;

UPDATE PreOrders
  JOIN Customers ON Customers.CustomerID = PreOrders.CustomerID
  JOIN (SELECT CustomerKey, MIN(CustomerID) AS KeptID FROM Customers
        WHERE CustomerKey IS NOT NULL GROUP BY CustomerKey HAVING COUNT(*) > 1) AS Kept
    ON Kept.CustomerKey = Customers.CustomerKey
  SET PreOrders.CustomerID = Kept.KeptID
  WHERE Customers.CustomerID <> Kept.KeptID;

DELETE Customers FROM Customers
  JOIN (SELECT CustomerKey, MIN(CustomerID) AS KeptID FROM Customers
        WHERE CustomerKey IS NOT NULL GROUP BY CustomerKey HAVING COUNT(*) > 1) AS Kept
    ON Kept.CustomerKey = Customers.CustomerKey
  WHERE Customers.CustomerID <> Kept.KeptID;

ALTER TABLE Customers
  DROP KEY Customers_Key,
  ADD UNIQUE KEY Customers_Key (CustomerKey);
