#pragma once
// Scope guard of one transaction level: begins on construction and rolls
// that level back on destruction unless Commit was called.
namespace sql {

class Server;

class Transaction {
public:
    explicit Transaction(Server& server);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    void Commit();
    void Rollback();

private:
    Server& m_server;
    int m_level;
    bool m_done = false;
};

} // namespace sql
