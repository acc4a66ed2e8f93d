#pragma once
// Database access in the manner of the BDE the library was designed against:
// a named Database that adopts the host's connection, and Query objects holding
// their SQL as text lines with Oracle-style :name parameters, buffered rows,
// navigation, editing and cached updates. SQL is written in Oracle's dialect and
// translated for the engine behind the connection (see Dialect).

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kovra::db {

class Query;
namespace detail {
class Cursor;
}

// ---------------------------------------------------------------------------
// Dialect: Oracle SQL -> the engine's SQL
// ---------------------------------------------------------------------------

enum class Engine { Oracle, SQLite, PostgreSQL };

// One statement to run. An anonymous block becomes several; a COMMIT inside a
// block becomes a statement with commit = true and empty sql.
struct Statement {
    QString sql;
    bool commit = false;
};

// Token-level translator. String literals, quoted identifiers and comments pass
// unchanged; :name parameters are kept for the parameter binder. Constructs:
//   FROM DUAL, SYSDATE, NVL, seq.NEXTVAL, package functions/procedures
//   (KOVRA.PKG_KOVRA.GET_EMPRESA), BEGIN ...; END; blocks, DELETE without FROM,
//   ROWNUM (select list and "ROWNUM <= n" limits), TO_DATE, DDL types,
//   CREATE SEQUENCE. A text of several statements separated by ';' gives one
//   Statement each. The subset and its limits are in docs/database.md.
// For Oracle the text passes unchanged as one statement.
class Dialect {
public:
    explicit Dialect(Engine engine = Engine::Oracle) : engine_(engine) {}
    static Engine EngineForDriver(const QString& qtDriverName);  // "QSQLITE" -> SQLite ...
    Engine engine() const { return engine_; }
    std::vector<Statement> Translate(const QString& oracleSql) const;
    // Name of the engine function that stands for an Oracle routine
    // (KOVRA.PKG_KOVRA.GET_EMPRESA -> kovra_pkg_kovra_get_empresa on SQLite,
    // kovra.pkg_kovra_get_empresa on PostgreSQL).
    QString RoutineName(const QString& oracleName) const;

private:
    Engine engine_;
};

// ---------------------------------------------------------------------------
// Parameters
// ---------------------------------------------------------------------------

// Finds the :name parameters of a statement (never inside literals, quoted
// identifiers or comments; "::" and ":=" are not parameters) and rewrites them to
// positional '?' markers.
struct ParsedSql {
    QString sql;              // with '?' in place of each :name
    QStringList occurrences;  // parameter names in order of appearance (as written)
};
ParsedSql ParseParameters(const QString& sql);

class Param {
public:
    Param() = default;
    explicit Param(QString name) : name_(std::move(name)) {}
    const QString& Name() const { return name_; }
    QVariant Value() const { return value_; }
    void SetValue(const QVariant& v) { value_ = v; }
    void Clear() { value_ = QVariant(); }
    bool IsNull() const { return value_.isNull(); }
    // Delphi-style setters
    void SetAsString(const QString& v) { value_ = v; }
    void SetAsInteger(qint64 v) { value_ = v; }
    void SetAsFloat(double v) { value_ = v; }
    void SetAsDateTime(const QDateTime& v) { value_ = v; }
    void SetAsDate(const QDate& v) { value_ = v; }

private:
    QString name_;
    QVariant value_;
};

// ---------------------------------------------------------------------------
// Database
// ---------------------------------------------------------------------------

class Database {
public:
    explicit Database(const QString& databaseName = QStringLiteral("Data_Base"));
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& DatabaseName() const { return name_; }
    void SetDatabaseName(const QString& name) { name_ = name; }
    // Case-insensitive lookup among the Database objects alive in the process
    // (the oldest one when several share a name).
    static Database* Find(const QString& databaseName);
    static bool IsAlive(const Database* database);

    // Connection parameters, one "name=value" line each.
    QStringList Params;
    QString ParamValue(const QString& name) const;  // case-insensitive name; "" if missing

    // Adopts an open connection of the host (same session and transaction).
    void Adopt(const QSqlDatabase& handle);
    // Detaches: closes the attached datasets and forgets the handle. An adopted
    // connection is never closed.
    void Close();
    // Opens a connection of our own from Params (QT DRIVER, SERVER NAME, DATABASE
    // NAME, USER NAME, PASSWORD, PORT) and runs AfterConnect. Only used when the
    // library connects by itself.
    void Open();
    bool Connected() const;
    bool OwnsConnection() const { return owns_; }
    QSqlDatabase Handle() const { return handle_; }
    const Dialect& dialect() const { return dialect_; }

    // Called after Open() connects by itself (never after Adopt()).
    std::function<void(Database&)> AfterConnect;

    // Transactions (BDE model: statements commit on their own unless a transaction
    // is open on the connection, whoever opened it). StartTransaction raises when
    // one is already open; Commit and Rollback do nothing when none is.
    // InTransaction asks the engine (SQLite autocommit flag, libpq transaction
    // status) and falls back on our own flag for other drivers.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Runs one Oracle statement (or block) without parameters / with named ones
    // (names case-insensitive; a name missing from the map binds NULL). Returns the
    // rows affected by the last statement.
    int Execute(const QString& oracleSql, const QVariantMap& params = {});

    // Datasets (queries) bound to this database.
    int DataSetCount() const { return int(datasets_.size()); }
    void CloseDataSets();

private:
    friend class Query;
    friend class detail::Cursor;
    void Attach(Query* q);
    void Detach(Query* q);
    void checkConnected() const;
    // The engine's statements of an Oracle text, translated once per connection.
    const std::vector<Statement>& translated(const QString& oracleSql);
    void forgetStatements();

    // Statements prepared once per connection and SQL text (SQLite), reused with
    // new values: a run asks the same few lookups thousands of times.
    struct Prepared;
    QHash<QString, std::vector<Statement>> translated_;
    std::unordered_map<QString, std::shared_ptr<Prepared>> prepared_;

    QString name_;
    QSqlDatabase handle_;
    QString ownConnectionName_;
    bool owns_ = false;
    bool ownTransaction_ = false;
    Dialect dialect_;
    std::vector<Query*> datasets_;
};

// ---------------------------------------------------------------------------
// Fields
// ---------------------------------------------------------------------------

enum class FieldType { Unknown, String, Integer, Float, Date, DateTime, Boolean, Blob };

// A handle on one column of a query's current row. Cheap to copy; valid while the
// query stays open.
class Field {
public:
    Field(Query* q, int index) : q_(q), index_(index) {}
    QString FieldName() const;
    FieldType DataType() const;
    int Index() const { return index_; }

    QVariant Value() const;  // null QVariant when Null
    QVariant OldValue() const;
    bool IsNull() const;
    QString AsString() const;  // Null -> ""; dates "dd/MM/yyyy[ hh:mm:ss]"; floats regional
    double AsFloat() const;    // Null -> 0
    qint64 AsInteger() const;  // Null -> 0
    QDateTime AsDateTime() const;
    QDate AsDate() const;
    bool AsBoolean() const;
    QByteArray AsBytes() const;
    QString DisplayText() const;  // regional display text
    bool IsBlob() const { return DataType() == FieldType::Blob; }
    bool Modified() const;  // blob modified flag

    // Writes into the current row (the query must be in Edit or Insert state).
    void SetValue(const QVariant& v) const;
    void SetAsString(const QString& v) const { SetValue(v); }
    void SetAsFloat(double v) const { SetValue(v); }
    void SetAsInteger(qint64 v) const { SetValue(v); }
    void SetAsDateTime(const QDateTime& v) const { SetValue(v); }
    void Clear() const { SetValue(QVariant()); }

private:
    Query* q_;
    int index_;
};

// ---------------------------------------------------------------------------
// Query
// ---------------------------------------------------------------------------

enum class DataSetState { Inactive, Browse, Edit, Insert };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

class QueryModel;

class Query {
public:
    // Binds to the database of that name (looked up when the query runs).
    explicit Query(const QString& databaseName = QStringLiteral("Data_Base"));
    explicit Query(Database* database);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    QString DatabaseName;

    // The SQL text, one entry per line (joined with line breaks). Setting SQL
    // closes the query. Parameters are re-parsed from the text on the next use,
    // keeping the values of names that remain.
    void SQLClear();
    void SQLAdd(const QString& line);
    void SetSQL(const QString& text);
    void SetSQL(const QStringList& lines);
    QString SQLText() const;
    const QStringList& SQLLines() const { return sql_; }

    // Parameters (names case-insensitive). ParamByName raises kovra::Error for a
    // name the SQL does not have.
    Param& ParamByName(const QString& name);
    int ParamCount();
    Param& Params(int index);

    void Open();  // runs the SELECT and buffers every row
    void Close();
    void ExecSQL();  // runs a statement or block that returns no rows
    int RowsAffected() const { return rowsAffected_; }
    bool Active() const { return state_ != DataSetState::Inactive; }
    DataSetState State() const { return state_; }

    // Navigation over the buffered rows (deleted rows are skipped).
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const;
    int RecordCount() const;
    int RecNo() const;  // 1-based; 0 when empty
    bool Locate(const QString& fieldName, const QVariant& value);
    // Navigation, counts and the model see only the rows whose fields equal these
    // values (NULL equals nothing, as in SQL), as a filtered dataset does; rows
    // inserted meanwhile are always seen. Empty: every row. Goes to the first row
    // seen; Close drops the filter.
    void SetFilter(const std::vector<std::pair<QString, QVariant>>& equals);

    int FieldCount() const { return int(fields_.size()); }
    Field Fields(int index);
    Field FieldByName(const QString& name);  // raises kovra::Error when missing
    std::optional<Field> FindField(const QString& name);
    QStringList FieldNames() const;

    // Editing. Without cached updates a Post runs the matching update statement
    // at once when one is set, and only changes the buffer otherwise (a refused
    // statement leaves the query in Edit/Insert state). Insert puts a blank row
    // before the current one, Append at the end; Edit on an empty dataset inserts.
    // Navigating while editing posts first.
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();

    // Cached updates: Post/Delete only change the buffer; ApplyUpdates runs the
    // statements for every pending row (":name" = new value, ":OLD_name" = old
    // value) inside a transaction of its own when none is open (inside a savepoint
    // of the open one otherwise), rolling back and raising kovra::DatabaseError on
    // the first failure with the buffer and pending marks untouched. As with the
    // BDE, rows stay pending until CommitUpdates.
    bool CachedUpdates = false;
    QStringList InsertSQL;
    QStringList ModifySQL;
    QStringList DeleteSQL;
    void ApplyUpdates();
    void CommitUpdates();  // marks every pending row as applied
    void CancelUpdates();  // restores the buffer as it was when opened / last committed
    bool UpdatesPending() const;
    UpdateStatus RowStatus() const;  // of the current row

    // A model of the buffered rows for grids; owned by the query.
    QAbstractTableModel* Model();

    // How a numeric column is shown (grids, DisplayText), in the picture of the
    // data-aware controls: "###,###,##0.00" groups thousands and shows two
    // decimals, with the regional separators. Kept across reopenings; an empty
    // format shows the value as it is.
    void SetDisplayFormat(const QString& fieldName, const QString& format);
    QString DisplayFormat(const QString& fieldName) const;
    // The title a grid shows for a column (the field's name when none is set);
    // kept across reopenings, so two columns may share a title.
    void SetDisplayLabel(const QString& fieldName, const QString& label);
    QString DisplayLabel(const QString& fieldName) const;

    // Columns defined before Open: with no SQL, Open gives an empty buffer of
    // these columns (a dataset the library fills with Append/Post); with SQL, the
    // ones the statement does not return are added as Null columns (computed
    // columns). Kept across Close.
    struct FieldDef {
        QString name;
        FieldType type = FieldType::String;
    };
    void AddFieldDef(const QString& name, FieldType type = FieldType::String);
    void ClearFieldDefs();

    Database* ResolveDatabase() const;  // raises kovra::Error when none is bound

private:
    friend class Database;
    friend class Field;
    friend class QueryModel;
    // A row's values by column, keeping only those that are not NULL: a wide
    // result (a batch's items) is mostly NULL, and a send holds every row.
    class Values {
    public:
        Values() = default;
        explicit Values(int columns) : columns_(columns) {}
        int size() const { return columns_; }
        bool isEmpty() const { return columns_ == 0; }
        void resize(int columns);
        const QVariant& at(int column) const;  // a null QVariant when NULL or out of range
        QVariant value(int column) const { return at(column); }
        void set(int column, QVariant v);  // a null value is dropped
        template <typename F>
        void forEach(F f)  // f(column, value&) for every value kept
        {
            for (auto& [c, v] : kept_) f(c, v);
        }

    private:
        int columns_ = 0;
        std::vector<std::pair<int, QVariant>> kept_;  // by column
    };
    struct Row {
        Values values;
        Values old;  // empty: as read (nothing changed since)
        QVector<bool> blobModified;
        UpdateStatus status = UpdateStatus::Unmodified;
    };

    void ensureParams();
    int visibleIndex(int rowIndex) const;
    bool visible(int rowIndex) const;
    void moveTo(int rowIndex);
    int nextVisible(int from, int step) const;
    void checkBrowseOrEdit(const char* op) const;
    void runStatements(const QString& oracleSql, const Row* row, bool wantRows);
    void applyRow(const QStringList& sql, const Row& row);
    QVariant paramValue(const QString& name, const Row* row) const;
    void notifyModelReset();
    void postIfEditing();
    void takeSnapshot(const Row* before);
    int fieldIndex(const QString& name) const;
    std::vector<int> visibleRows() const;

    Database* db_ = nullptr;
    QStringList sql_;
    std::vector<Param> params_;
    bool paramsParsed_ = false;

    std::vector<FieldDef> defs_;  // AddFieldDef
    std::vector<FieldDef> fields_;
    QHash<QString, QString> displayFormats_;  // by upper-case field name
    QHash<QString, QString> displayLabels_;   // by upper-case field name
    QString displayText(const QVariant& v, int column) const;
    std::vector<Row> rows_;
    std::vector<Row> committedRows_;  // snapshot for CancelUpdates
    bool snapshotTaken_ = false;      // committedRows_ holds the state before the first pending change
    int current_ = -1;                // index into rows_, -1 when none
    bool eof_ = true;
    bool bof_ = true;
    DataSetState state_ = DataSetState::Inactive;
    Row editBackup_;
    int insertedAt_ = -1;
    int rowsAffected_ = 0;
    std::unique_ptr<QueryModel> model_;

    // fieldIndex's lookups, rebuilt when the columns change.
    struct PtrHash {
        std::size_t operator()(const std::pair<const void*, qsizetype>& k) const
        {
            return std::hash<const void*>()(k.first) ^ (std::size_t(k.second) * 0x9E3779B97F4A7C15ull);
        }
    };
    mutable QHash<QString, int> byName_;
    mutable std::unordered_map<std::pair<const void*, qsizetype>, int, PtrHash> byLiteral_;
    mutable qsizetype indexedCount_ = -1;

    std::vector<std::pair<int, QVariant>> filter_;  // SetFilter: column, value

    // visibleIndex's running counts, valid while rowsVersion_ stays the same.
    quint64 rowsVersion_ = 0;
    mutable quint64 visibleCountsVersion_ = ~quint64(0);
    mutable std::vector<int> visibleCounts_;
};

class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryModel(Query* q) : q_(q) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    void Reset();
    void CellChanged(int bufferRow, int column);  // a value of a row the model shows

private:
    Query* q_;
    std::vector<int> rows_;  // visible buffer rows, rebuilt on Reset
};

// Regional display text of a value as a grid or label shows it.
QString DisplayTextOf(const QVariant& value, FieldType type);

}  // namespace kovra::db
