-- The functions that the order store's statements call. Their bodies are
-- small: the job database keeps no price lists (prices come with the orders
-- from the portal), so the price functions answer NULL, which the store reads
-- as 0.

DELIMITER //

-- The OfferID of the job's offer; NULL for a job without one.
CREATE FUNCTION JobOfferID(job_id INT UNSIGNED) RETURNS INT UNSIGNED
  READS SQL DATA
BEGIN
  RETURN (SELECT OfferID FROM Jobs WHERE JobID = job_id);
END //

-- The price list of a job: its offer's.
CREATE FUNCTION JobPriceListID(job_id INT UNSIGNED) RETURNS INT UNSIGNED
  READS SQL DATA
BEGIN
  RETURN JobOfferID(job_id);
END //

CREATE FUNCTION PackageSellPrice(package_id INT UNSIGNED, price_list_id INT UNSIGNED, quantity INT)
  RETURNS DECIMAL(19, 4)
  DETERMINISTIC NO SQL
BEGIN
  RETURN NULL;
END //

-- An item's package options hold the options of each product type as one
-- element named after the type, "<5>subtype=a,version=b</5>"; the text of
-- that element, NULL when there is none.
CREATE FUNCTION ExtractProductOption(options TEXT CHARSET utf8mb4, product_type INT)
  RETURNS VARCHAR(4096) CHARSET utf8mb4
  DETERMINISTIC NO SQL
BEGIN
  DECLARE open_tag VARCHAR(16) CHARSET utf8mb4 DEFAULT CONCAT('<', product_type, '>');
  DECLARE close_tag VARCHAR(16) CHARSET utf8mb4 DEFAULT CONCAT('</', product_type, '>');
  DECLARE start_at INT;
  DECLARE end_at INT;
  IF options IS NULL OR product_type IS NULL THEN
    RETURN NULL;
  END IF;
  SET start_at = LOCATE(open_tag COLLATE utf8mb4_bin, options COLLATE utf8mb4_bin);
  IF start_at = 0 THEN
    RETURN NULL;
  END IF;
  SET start_at = start_at + CHAR_LENGTH(open_tag);
  SET end_at = LOCATE(close_tag COLLATE utf8mb4_bin, options COLLATE utf8mb4_bin, start_at);
  IF end_at = 0 THEN
    RETURN NULL;
  END IF;
  RETURN SUBSTRING(options, start_at, end_at - start_at);
END //

-- One text naming a subject in lists of family members: its key.
CREATE FUNCTION SubjectIdentity(subject_id INT UNSIGNED) RETURNS VARCHAR(64) CHARSET utf8mb4
  READS SQL DATA
BEGIN
  RETURN (SELECT SubjectKey FROM Subjects WHERE SubjectID = subject_id);
END //

CREATE FUNCTION SubjectPreOrderSetPrice(entity_key VARCHAR(64) CHARSET utf8mb4, pre_order_set_id INT UNSIGNED)
  RETURNS DECIMAL(19, 4)
  DETERMINISTIC NO SQL
BEGIN
  RETURN NULL;
END //

DELIMITER ;
