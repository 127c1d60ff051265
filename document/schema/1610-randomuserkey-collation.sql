-- RandomUserKey() as 0690-randomuserkey.sql made it declared its variables
-- without a character set, so they took the database's default collation:
-- in a database made with only "CHARACTER SET utf8mb4" (utf8mb4_general_ci)
-- comparing them with Jobs.JobKey failed ("Illegal mix of collations"). The
-- same function with the collation of the key columns named throughout. The
-- other routines name their character set, which fixes their collation
-- whatever the database's default.

DROP FUNCTION IF EXISTS RandomUserKey;

DELIMITER //
CREATE FUNCTION RandomUserKey() RETURNS CHAR(8) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci
  NOT DETERMINISTIC READS SQL DATA
BEGIN
  DECLARE alphabet CHAR(32) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci
    DEFAULT '23456789ABCDEFGHJKLMNPQRSTUVWXYZ';
  DECLARE candidate CHAR(8) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
  DECLARE i INT;
  REPEAT
    SET candidate = '';
    SET i = 0;
    WHILE i < 8 DO
      SET candidate = CONCAT(candidate, SUBSTRING(alphabet, 1 + FLOOR(RAND() * 32), 1));
      SET i = i + 1;
    END WHILE;
  UNTIL NOT EXISTS (SELECT 1 FROM Jobs WHERE JobKey = candidate) END REPEAT;
  RETURN candidate;
END //
DELIMITER ;
