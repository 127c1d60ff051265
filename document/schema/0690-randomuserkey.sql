-- RandomUserKey(): a new 8-character job key that no job uses yet, drawn
-- from the characters of the program's object codes (no 0, 1, I or O).

DELIMITER //
CREATE FUNCTION RandomUserKey() RETURNS CHAR(8) CHARSET utf8mb4
  NOT DETERMINISTIC READS SQL DATA
BEGIN
  DECLARE alphabet CHAR(32) DEFAULT '23456789ABCDEFGHJKLMNPQRSTUVWXYZ';
  DECLARE candidate CHAR(8);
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
