-- An item's texts are named as the order records name them: without regard
-- to case only. The key of 1500-orders.sql compared names blind to accents
-- and trailing blanks ("Prenom" and "Prénom", "Message" and "Message "), so
-- an order holding both could not be stored. Accents and trailing blanks
-- count, case does not (UCA 14.0.0, accent-sensitive, case-insensitive, no
-- padding), as for subject and family labels.

ALTER TABLE OrderItemText
  MODIFY Name VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_uca1400_nopad_as_ci NOT NULL;
