// Removed once the first sources land.
