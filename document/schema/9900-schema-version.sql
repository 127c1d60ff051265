-- The schema number of this schema, written last so that a schema whose
-- creation stopped half-way never passes the schema check.
-- SchemaVersion: the version of this schema; SchemaCompatibility: the oldest
-- program schema number that may use it.

INSERT INTO Settings (KeyName, IntegerValue) VALUES
  ('SchemaVersion', 2460221),
  ('SchemaCompatibility', 2460221);
