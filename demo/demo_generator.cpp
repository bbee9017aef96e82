/*
 * Builds the demo database from a seed, fixed tables of companies, categories and names, and a
 * random stream that picks from them. generateDemoDatabase opens the writer and runs a Generator,
 * which fills the registers, plans the assets in memory, adjusts a few so that special cases
 * exist, then writes the assets with their invoices and last the monthly ledger. Planning and
 * writing share the one random stream, so a draw added, removed or moved changes the data that
 * follows for the same seed. Amounts are computed in whole cents and become decimal numbers for
 * the database.
 */
#include "demo_generator.h"

#include "data/db_error.h"
#include "embedded_db/database_writer.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace demo {

namespace {

// splitmix64: the same sequence on every platform and library, unlike the
// distributions of <random>.
class Random {
public:
    explicit Random(quint64 seed) : m_state(seed) {}
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Both ends can be drawn, so uniform(1, 100) gives 1 to 100. hi must not be below lo: hi = lo
    // - 1 would divide by zero.
    int uniform(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); }
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53: the result is
    // at least 0 and below 1.
    double real() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    bool chance(double p) { return real() < p; }
    // Takes the limits in whole currency units and returns cents: cents(150, 4000) lies between
    // 15000 and 400000.
    qint64 cents(double lo, double hi) { return qint64(std::llround((lo + real() * (hi - lo)) * 100)); }
    QDate date(const QDate &from, const QDate &to) { return from.addDays(uniform(0, int(from.daysTo(to)))); }
    // The list must not be empty, or the remainder divides by zero. The reference points into the
    // list given.
    template <typename T>
    const T &pick(const std::vector<T> &v) { return v[size_t(next() % v.size())]; }

private:
    quint64 m_state;
};

// A company of the demo data set.
struct Company {
    // Also the index of the company's counter in makeAssets, so codes must run from 1 to the
    // number of companies.
    int code;
    const char *name;
    int considera;  // CONSIDERA_DEPRECIACAO_ACUM; -1: the company has no settings row
    bool logo;
    bool demoMayUse;
    // Share of the assets, relative to the sum of the weights; here they add up to 100, so 35
    // means 35 percent.
    int weight;
    QRgb color;
};

const std::vector<Company> kCompanies = {
    {1, "Atrio Transportes e Logística Ltda", 0, true, true, 35, qRgb(0, 82, 147)},
    {2, "Serra Azul Comércio de Máquinas S/A", 1, true, true, 25, qRgb(0, 128, 96)},
    {3, "Vale Verde Agroindustrial Ltda", -1, false, true, 10, 0},
    {4, "Horizonte Serviços Urbanos Ltda", 0, true, false, 15, qRgb(196, 98, 16)},
    {5, "Oficina Central de Manutenção ME", 0, false, true, 15, 0},
};

// An asset category with its depreciation rate, value range and typical items.
struct Category {
    int id;
    const char *name;
    int calculate;      // CALCULAR_DEPRECIACAO
    int thirdParty;     // TERCEIRO; -1: NULL
    double rate;        // annual, percent
    double minValue;
    double maxValue;
    std::vector<const char *> items;
    // Codes from kBrands. Each must exist there, since makeAssets picks one of the brand's models
    // and cannot pick from an empty list.
    std::vector<int> brands;
    int weight;
};

// The category with unset ownership must stay last: markSpecialCases takes it with back(). Ids 1
// and 3 are also tested by number, for the registration plate and for the special cases.
const std::vector<Category> kCategories = {
    {1, "Veículos", 1, 0, 20.0, 80000, 450000,
     {"Caminhão baú", "Caminhonete cabine dupla", "Automóvel sedã", "Furgão de entregas", "Motocicleta"}, {101, 102}, 12},
    {2, "Máquinas e Equipamentos", 1, 0, 10.0, 15000, 300000,
     {"Torno mecânico", "Compressor de ar", "Empilhadeira elétrica", "Gerador a diesel", "Prensa hidráulica"}, {104, 109, 110}, 16},
    {3, "Móveis e Utensílios", 1, 0, 10.0, 500, 8000,
     {"Mesa de escritório", "Cadeira giratória", "Armário de aço", "Estação de trabalho", "Arquivo de quatro gavetas"}, {105, 111}, 20},
    {4, "Computadores e Periféricos", 1, 0, 20.0, 2500, 15000,
     {"Notebook", "Computador de mesa", "Servidor de rede", "Impressora multifuncional", "Monitor de 27 polegadas"}, {103, 106, 112}, 18},
    {5, "Edificações", 1, 0, 4.0, 500000, 3000000, {"Galpão industrial", "Prédio administrativo", "Depósito de cargas"}, {108}, 2},
    {6, "Terrenos", 0, 0, 0.0, 200000, 2000000, {"Terreno urbano", "Área rural"}, {108}, 1},
    {7, "Equipamentos de Terceiros em Comodato", 0, 1, 0.0, 1000, 50000,
     {"Refrigerador expositor", "Máquina de café", "Bebedouro industrial"}, {107}, 6},
    {8, "Veículos de Terceiros", 0, 1, 0.0, 60000, 300000, {"Caminhão locado", "Automóvel locado"}, {101, 102}, 3},
    {10, "Ferramentas", 1, 0, 15.0, 200, 5000,
     {"Furadeira de impacto", "Jogo de chaves", "Esmerilhadeira", "Macaco hidráulico"}, {104, 110}, 14},
    {11, "Bens em Análise", 1, -1, 10.0, 1000, 20000, {"Equipamento em análise", "Bem sem classificação"}, {103, 104, 107}, 3},
};

// Codes start at 101 because registers() and writeAssets() subtract 100 to get the row's id.
const std::vector<std::pair<int, const char *>> kBrands = {
    {101, "Vetor Motores"}, {102, "Rodovia Pesados"}, {103, "Tecnobras"}, {104, "Ferrametal"},
    {105, "Móveis Aurora"}, {106, "Digitalis"}, {107, "Frio Sul"}, {108, "Construtora Pilar"},
    {109, "Hidráulica Forte"}, {110, "Precisa Equipamentos"}, {111, "Escritório Total"}, {112, "Nuvem Informática"},
};

const std::vector<std::pair<int, const char *>> kLocations = {
    {1, "Matriz - Administração"}, {2, "Matriz - Oficina"}, {3, "Depósito Central"}, {4, "Pátio de Veículos"},
    {5, "Almoxarifado"}, {6, "Filial Norte"}, {7, "Filial Sul"}, {8, "Canteiro de Obras"},
};

const std::vector<std::pair<int, const char *>> kCostObjects = {
    {1, "Administração"}, {2, "Operações"}, {3, "Manutenção"}, {4, "Comercial"}, {5, "Tecnologia da Informação"},
    {6, "Logística"}, {7, "Diretoria"}, {8, "Frota"}, {10, "Projetos Especiais"},
};

// Starts at 1, which leaves 0 free in makeAssets to mean a write-off without a type.
enum WriteOffType { Venda = 1, Sucateamento, Furto, Doacao, Sinistro, Devolucao };
const std::vector<std::pair<int, const char *>> kWriteOffTypes = {
    {Venda, "Venda"}, {Sucateamento, "Sucateamento"}, {Furto, "Furto ou roubo"},
    {Doacao, "Doação"}, {Sinistro, "Sinistro"}, {Devolucao, "Devolução ao fornecedor"},
};

const std::vector<const char *> kSuppliers = {
    "Distribuidora Paulista de Veículos Ltda", "Casa das Ferramentas Ltda", "Infotec Soluções em Informática Ltda",
    "Móveis Planalto Indústria e Comércio Ltda", "Mecânica Pesada Brasil S/A", "Construções Alicerce Ltda",
    "Refrigeração Polar Ltda", "Atacado do Escritório Ltda", "Hidrotécnica Equipamentos Ltda",
    "Rede Nacional de Concessionárias S/A", "Eletro Minas Comércio Ltda", "Ponto Digital Informática ME",
    "Metalúrgica São Jorge Ltda", "Agro Máquinas do Sul Ltda", "Centro Técnico de Balanças Ltda",
};

// Also the first month of the ledger's table of dates; an earlier activation would give a negative
// index there.
const QDate kFirstActivation(2018, 9, 1);
const QDate kLateActivation(2021, 11, 1);

QDate monthEnd(const QDate &d)
{
    return QDate(d.year(), d.month(), d.daysInMonth());
}

QVariant money(qint64 cents)
{
    return double(cents) / 100.0;
}

// Draws a number from 1 to the sum of the weights and takes weights off it until it reaches zero
// or less. With the companies, 40 less 35 leaves 5, and less 25 goes below zero: the second one.
// The result refers to the list itself, so makeAssets can keep its address.
template <typename T>
const T &weighted(Random &rnd, const std::vector<T> &items)
{
    int total = 0;
    for (const T &i : items) total += i.weight;
    int r = rnd.uniform(1, total);
    for (const T &i : items) {
        r -= i.weight;
        if (r <= 0) return i;
    }
    return items.back();
}

// A prepared statement of the writer's connection, run once per row.
class Statement {
public:
    Statement(sqlite3 *db, const char *sql) : m_db(db)
    {
        // When this throws, the destructor does not run; SQLite leaves the handle null after a
        // failed prepare, so there is nothing to finalize.
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) fail();
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Values fill the placeholders from left to right and must match them in number: a reset keeps
    // old bindings, so a value left out would repeat the previous row's.
    void run(std::initializer_list<QVariant> values)
    {
        int i = 0;
        for (const QVariant &v : values) embedded_db::bindValue(m_stmt, ++i, v);
        step();
    }
    sqlite3_stmt *handle() const { return m_stmt; }
    void step()
    {
        const int rc = sqlite3_step(m_stmt);
        // Reset on failure too, so the statement can be bound again; the step's own result is kept
        // in rc and decides afterwards.
        sqlite3_reset(m_stmt);
        if (rc != SQLITE_DONE) fail();
    }

private:
    [[noreturn]] void fail() const
    {
        throw data::DbError(QStringLiteral("Falha ao gravar o banco de demonstração: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
    }
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

QByteArray logo(const Company &c)
{
    QImage image(240, 96, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(c.color));
    p.drawEllipse(QRect(8, 8, 80, 80));
    p.drawRect(100, 20, 132, 14);
    p.setBrush(QColor(c.color).lighter(150));
    p.drawRect(100, 44, 100, 10);
    p.drawRect(100, 62, 120, 10);
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(28, 28, 40, 40));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP")) throw data::DbError(QStringLiteral("Não foi possível gerar o logotipo BMP"));
    return bytes;
}

// A revaluation of an asset, before it is written.
struct Revaluation {
    int id;
    QDate date;
    qint64 value;
    QVariant accumulated;  // VALOR_DEPRECIACAO_ACUMULADA recorded on the revaluation
    double newRate;
};

// An asset as the generator plans it before writing it and its ledger.
struct Asset {
    int id = 0;
    int code = 0;
    const Company *company = nullptr;
    const Category *category = nullptr;
    QString description;
    int brand = 0;  // 0: none
    // Id of the model row, not its code; 0 when there is no brand.
    int model = 0;
    QString serial;
    int costObject = 0;
    int location = 0;
    QVariant marketValue;
    QDate acquired;
    QDate activated;
    QDate depreciatedOn;  // when it became fully depreciated
    QDate writtenOff;
    // Null both for an asset in use and for a write-off without a type; writtenOff tells them
    // apart.
    QVariant writeOffType;
    int supplier = 0;
    QVariant invoiceNumber;  // NUMERO_NOTA typed on the asset
    int entryItem = 0;
    int returnItem = 0;
    qint64 value = 0;  // cents
    qint64 base = 0;
    QVariant transferred;  // VALOR_DEPRECIACAO_ACUMULADA recorded on the asset
    int serviceItems = 0;  // maintenance service invoices naming it
    std::vector<Revaluation> revaluations;

    // An unset ownership (-1) counts as the company's own, so the last category depreciates at its
    // 10 percent.
    bool depreciates() const { return category->calculate == 1 && category->thirdParty != 1 && category->rate > 0; }
};

// Writes the demo data set through a database writer in one transaction (demo layer).
class Generator {
public:
    // Keeps references: the options and the writer must outlive the generator.
    Generator(const DemoOptions &o, embedded_db::DatabaseWriter &w) : m_o(o), m_w(w), m_db(w.handle()), m_rnd(o.seed) {}

    // The order matters: registers() fills the models makeAssets() picks from, markSpecialCases()
    // changes assets before they are written, and writeLedger() reads the final plan. An exception
    // on the way leaves before the COMMIT, so no half-filled set is committed.
    DemoSummary run()
    {
        stage(QStringLiteral("empresas"));
        m_w.exec(QStringLiteral("BEGIN"));
        companies();
        if (!m_o.empty) {
            stage(QStringLiteral("cadastros"));
            registers();
            stage(QStringLiteral("bens"));
            makeAssets();
            markSpecialCases();
            writeAssets();
            stage(QStringLiteral("razão"));
            writeLedger();
        }
        stage(QStringLiteral("gravação"));
        m_w.exec(QStringLiteral("COMMIT"));
        return m_summary;
    }

private:
    const DemoOptions &m_o;
    embedded_db::DatabaseWriter &m_w;
    sqlite3 *m_db;
    Random m_rnd;
    DemoSummary m_summary;
    std::vector<Asset> m_assets;
    std::vector<std::pair<int, int>> m_models;  // (model id, brand code)
    int m_nextInvoiceSeq = 1;

    void stage(const QString &name)
    {
        if (m_o.progress) m_o.progress(name);
    }

    void companies()
    {
        Statement company(m_db, "INSERT INTO ATRIO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO) VALUES (?, ?, ?)");
        Statement settings(m_db, "INSERT INTO ATRIO_FIS.PARAMETRO_PATRIMONIO (CODIGO_EMPRESA, CONSIDERA_DEPRECIACAO_ACUM) VALUES (?, ?)");
        QList<qint64> demoCompanies;
        for (const Company &c : kCompanies) {
            company.run({c.code, QString::fromUtf8(c.name), c.logo ? QVariant(logo(c)) : QVariant()});
            if (c.considera >= 0) settings.run({c.code, c.considera});
            if (c.demoMayUse) demoCompanies << c.code;
        }
        m_w.addUser(QLatin1String(kDemoUser), QLatin1String(kDemoPassword), demoCompanies);
        m_summary.companies = int(kCompanies.size());
    }

    void registers()
    {
        Statement category(m_db, "INSERT INTO ATRIO_FIS.CATEGORIA (ID_CATEGORIA, DESCRICAO, CALCULAR_DEPRECIACAO, TERCEIRO) VALUES (?, ?, ?, ?)");
        for (const Category &c : kCategories)
            category.run({c.id, QString::fromUtf8(c.name), c.calculate, c.thirdParty < 0 ? QVariant() : QVariant(c.thirdParty)});
        Statement brand(m_db, "INSERT INTO ATRIO_FIS.MARCA_BEM (ID_MARCA_BEM, CODIGO_MARCA_BEM, DESCRICAO) VALUES (?, ?, ?)");
        Statement model(m_db, "INSERT INTO ATRIO_FIS.MODELO_BEM (ID_MODELO_BEM, CODIGO_MODELO_BEM, DESCRICAO) VALUES (?, ?, ?)");
        int modelId = 0;
        for (const auto &b : kBrands) {
            brand.run({b.first - 100, b.first, QString::fromUtf8(b.second)});
            for (int k = 1; k <= 3; ++k) {
                // Brand 104 with k = 2 gives code 1042 and the name Ferrametal Linha B-240: the
                // brand's first word, a letter for k, and 200 plus ten times the code's last
                // digit.
                model.run({++modelId, b.first * 10 + k,
                           QStringLiteral("%1 Linha %2-%3").arg(QString::fromUtf8(b.second).section(u' ', 0, 0)).arg(QChar(u'A' + k - 1)).arg(k * 100 + b.first % 10 * 10)});
                m_models.push_back({modelId, b.first});
            }
        }
        Statement location(m_db, "INSERT INTO ATRIO_FIS.LOCAL (ID_LOCAL, DESCRICAO) VALUES (?, ?)");
        for (const auto &l : kLocations) location.run({l.first, QString::fromUtf8(l.second)});
        Statement costObject(m_db, "INSERT INTO ATRIO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO) VALUES (?, ?)");
        for (const auto &o : kCostObjects) costObject.run({o.first, QString::fromUtf8(o.second)});
        Statement type(m_db, "INSERT INTO ATRIO_FIS.TIPO_BAIXA_BEM (ID_TIPO_BAIXA_BEM, DESCRICAO) VALUES (?, ?)");
        for (const auto &t : kWriteOffTypes) type.run({t.first, QString::fromUtf8(t.second)});
        Statement supplier(m_db, "INSERT INTO ATRIO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (?, ?)");
        for (size_t i = 0; i < kSuppliers.size(); ++i) supplier.run({int(1001 + i), QString::fromUtf8(kSuppliers[i])});
    }

    void makeAssets()
    {
        std::vector<int> nextCode(kCompanies.size() + 1, 0);
        const QDate end = ledgerEnd();
        for (int i = 0; i < m_o.assets; ++i) {
            Asset a;
            a.id = i + 1;
            a.company = &weighted(m_rnd, kCompanies);
            a.code = ++nextCode[a.company->code];
            a.category = &weighted(m_rnd, kCategories);
            a.description = QString::fromUtf8(m_rnd.pick(a.category->items));
            if (!m_rnd.chance(0.02)) {
                a.brand = m_rnd.pick(a.category->brands);
                std::vector<int> models;
                for (const auto &m : m_models)
                    if (m.second == a.brand) models.push_back(m.first);
                a.model = m_rnd.pick(models);
            }
            if (m_rnd.chance(0.85)) a.serial = QStringLiteral("SN%1").arg(m_rnd.next() % 100000000, 8, 10, QLatin1Char('0'));
            if (m_rnd.chance(0.8)) a.costObject = m_rnd.pick(kCostObjects).first;
            if (m_rnd.chance(0.9)) a.location = m_rnd.pick(kLocations).first;
            // The late range ends at 2026-10-31, 30 days before the ledgers do, so even the newest
            // depreciating asset gets its October and November entries.
            a.activated = m_rnd.chance(0.9) ? m_rnd.date(kFirstActivation, kLateActivation.addDays(-1))
                                            : m_rnd.date(kLateActivation, end.addDays(-30));
            a.acquired = a.activated.addDays(-m_rnd.uniform(0, 45));
            a.value = m_rnd.cents(a.category->minValue, a.category->maxValue);
            a.base = m_rnd.chance(0.2) ? a.value * 9 / 10 : a.value;  // some keep a residual value
            if (m_rnd.chance(0.9)) a.marketValue = money(a.value * m_rnd.uniform(55, 110) / 100);
            // One draw picks among three cases: 12 percent get 5 to 20 percent of the base, 80
            // percent a zero and 8 percent no value.
            const double t = m_rnd.real();
            a.transferred = t < 0.12 ? money(a.base * m_rnd.uniform(5, 20) / 100) : (t < 0.92 ? QVariant(0.0) : QVariant());
            // Entry invoice: most assets come with a goods-receipt item, some with a typed number.
            a.supplier = m_rnd.chance(0.9) ? int(1001 + m_rnd.next() % kSuppliers.size()) : 0;
            if (m_rnd.chance(0.85)) a.entryItem = a.id;
            if (m_rnd.chance(0.3)) a.invoiceNumber = m_rnd.uniform(1000, 99999);
            // Write-offs fall between three months after activation and the end of the ledgers.
            if (m_rnd.chance(0.07) && a.activated.addDays(90) <= end) {
                a.writtenOff = m_rnd.date(a.activated.addDays(90), end);
                // Cumulative limits: 35 percent sales, 25 scrap, 8 theft, 10 donations, 7
                // accidents, 10 returns, and the last 5 keep no type.
                const int r = m_rnd.uniform(1, 100);
                const int type = r <= 35 ? Venda : r <= 60 ? Sucateamento : r <= 68 ? Furto : r <= 78 ? Doacao
                    : r <= 85 ? Sinistro : r <= 95 ? Devolucao : 0;
                if (type) a.writeOffType = type;
            } else if (m_rnd.chance(0.03)) {
                a.serviceItems = 1;
            }
            // The activation limit lies before the earliest revaluation date, 2022-12-31, so no
            // asset is revalued before it is in use. Three in five keep the category's rate.
            if (a.depreciates() && !a.writtenOff.isValid() && a.activated < QDate(2022, 6, 1) && m_rnd.chance(0.04))
                addRevaluation(a, m_rnd.chance(0.6) ? a.category->rate : a.category->rate * 1.5);
            m_assets.push_back(a);
        }
    }

    // Appends one revaluation to an asset not yet written; its id is the running count in the
    // summary. A second call on the same asset dates it a year after the last: 2024-12-31 is
    // followed by 2025-12-31.
    void addRevaluation(Asset &a, double newRate)
    {
        static const QDate dates[] = {QDate(2022, 12, 31), QDate(2023, 6, 30), QDate(2024, 12, 31)};
        Revaluation r;
        r.id = ++m_summary.revaluations;
        r.date = a.revaluations.empty() ? dates[m_rnd.uniform(0, 2)] : a.revaluations.back().date.addYears(1);
        r.value = a.value * m_rnd.uniform(10, 40) / 100;
        const double t = m_rnd.real();
        r.accumulated = t < 0.7 ? QVariant(0.0) : (t < 0.9 ? money(r.value * m_rnd.uniform(5, 15) / 100) : QVariant());
        r.newRate = newRate;
        a.revaluations.push_back(r);
    }

    // Every run of a few dozen assets or more holds the cases the report must
    // show: a write-off without a type, an asset named by two service invoices,
    // two revaluations with different rates, an asset without brand or model,
    // one in the category whose ownership is unset, and aggregated items.
    void markSpecialCases()
    {
        if (m_assets.size() < 20) return;
        // The first match in id order, or null. The pointer holds because no asset is added to the
        // list from here on.
        auto find = [&](auto pred) -> Asset * {
            for (Asset &a : m_assets)
                if (pred(a)) return &a;
            return nullptr;
        };
        const auto inUse = [](const Asset &a) { return !a.writtenOff.isValid() && a.revaluations.empty(); };
        if (!find([](const Asset &a) { return a.writtenOff.isValid() && a.writeOffType.isNull(); })) {
            if (Asset *a = find([](const Asset &x) { return x.writtenOff.isValid() && x.company->code == 1; }))
                a->writeOffType = QVariant();
        }
        if (Asset *a = find([&](const Asset &x) { return inUse(x) && x.company->code == 1 && x.brand && x.serviceItems == 0; }))
            a->serviceItems = 2;
        if (Asset *a = find([&](const Asset &x) {
                return inUse(x) && x.depreciates() && x.company->code == 1 && x.activated < QDate(2020, 6, 1);
            })) {
            // The second call sees the first and lands a year later, at twice the rate. With
            // activation before June 2020, the asset's own ledger has run for over two years by
            // the first.
            addRevaluation(*a, a->category->rate);
            addRevaluation(*a, a->category->rate * 2);
        }
        if (Asset *a = find([](const Asset &x) { return x.company->code == 1 && x.category->id == 3 && x.brand; })) {
            a->brand = 0;
            a->model = 0;
        }
        // Returns to the supplier, whose invoices are normal, cancelled and refused.
        int returns = 0;
        for (const Asset &a : m_assets) returns += a.writeOffType == QVariant(int(Devolucao)) ? 1 : 0;
        for (Asset &a : m_assets) {
            // Three are enough for writeAssets to give out N, C and R, the first three letters of
            // its cycle.
            if (returns >= 3) break;
            // The date limit keeps the range of the draw below from being reversed, which
            // uniform() could not take.
            if (!inUse(a) || a.serviceItems || a.company->code != 2 || a.activated.addDays(90) >= ledgerEnd()) continue;
            a.writtenOff = m_rnd.date(a.activated.addDays(90), ledgerEnd());
            a.writeOffType = int(Devolucao);
            ++returns;
        }
        if (!find([](const Asset &x) { return x.category->thirdParty < 0; })) {
            // Only the category changes: description, brand and amounts stay as drawn for category
            // 3. Both rates are 10 percent, so a revaluation already made still fits.
            if (Asset *a = find([](const Asset &x) { return x.company->code == 1 && x.category->id == 3; }))
                a->category = &kCategories.back();
        }
    }

    void writeAssets()
    {
        Statement asset(m_db,
            "INSERT INTO ATRIO_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO, CODIGO_EMPRESA, ID_CATEGORIA, ID_MARCA_BEM, "
            "ID_MODELO_BEM, NUMERO_SERIE, CODIGO_OBJETO_CUSTO, ID_LOCAL, VALOR_MERCADO, DATA_AQUISICAO, DATA_ATIVACAO, "
            "DEPRECIADO, DATA_DEPRECIADO, CODIGO_FORNECEDOR, NUMERO_NOTA, SEQUENCIAL_ITEM_ENTRADA, VALOR_AQUISICAO, "
            "VALOR_BASE_DEPRECIACAO, VIDA_UTIL, TAXA_DEPRECIACAO, VALOR_DEPRECIACAO_ACUMULADA, DATA_BAIXA, "
            "NUMERO_PLACA_REGISTRO, ID_TIPO_BAIXA_BEM, ID_ITEM_NOTA_DEVOLUCAO) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        Statement invoice(m_db, "INSERT INTO ATRIO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA) VALUES (?, ?)");
        Statement item(m_db, "INSERT INTO ATRIO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA) VALUES (?, ?)");
        Statement outgoing(m_db, "INSERT INTO ATRIO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, VALOR_TOTAL, SITUACAO) VALUES (?, ?, ?, ?)");
        Statement service(m_db, "INSERT INTO ATRIO_MAT.ITEM_NOTA_SERVICO (ID_BEM, SEQUENCIAL_NOTA_SAIDA) VALUES (?, ?)");
        Statement returnInvoice(m_db, "INSERT INTO ATRIO_MAT.NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, SEQUENCIAL_NOTA_SAIDA) VALUES (?, ?)");
        Statement returnEntry(m_db, "INSERT INTO ATRIO_MAT.ENTRADA_NOTA_DEVOLUCAO (ID_ENTRADA_NOTA_DEVOLUCAO, ID_NOTA_DEVOLUCAO) VALUES (?, ?)");
        Statement returnItem(m_db, "INSERT INTO ATRIO_MAT.ITEM_NOTA_DEVOLUCAO (ID_ITEM_NOTA_DEVOLUCAO, ID_ENTRADA_NOTA_DEVOLUCAO) VALUES (?, ?)");
        Statement revaluation(m_db,
            "INSERT INTO ATRIO_FIS.BEM_REAVALIACAO (ID_BEM_REAVALIACAO, ID_BEM, DATA_REAVALIACAO, VALOR_REAVALIACAO, "
            "VALOR_DEPRECIACAO_REAVALIACAO, VALOR_DEPRECIACAO_ACUMULADA, TAXA_DEPRECIACAO_BEM, TAXA_DEPRECIACAO_BEM_NOVO) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");

        int invoiceSeq = 0, invoiceItems = 0, returns = 0;
        const char *const situations = "NCRNNNNN";  // some returns belong to cancelled or refused invoices
        auto newOutgoing = [&](qint64 cents, const char *situation) {
            const int seq = m_nextInvoiceSeq++;
            outgoing.run({seq, 50000 + seq, money(cents), QString::fromLatin1(situation)});
            return seq;
        };

        for (Asset &a : m_assets) {
            // Must come before the insert below, which stores the date and the DEPRECIADO flag.
            computeDepreciationEnd(a);
            // Goods receipts: consecutive assets of one supplier share an invoice now and then.
            if (a.entryItem) {
                // A new invoice starts for the first item, after four items, or on an even chance;
                // so an invoice holds one to four.
                if (invoiceSeq == 0 || invoiceItems >= 4 || m_rnd.chance(0.5)) {
                    // Braces evaluate from left to right, so the number uses the new key: invoice
                    // 1 gets 10007. The remainder keeps numbers below 99000, and they repeat after
                    // 89000 invoices.
                    invoice.run({++invoiceSeq, 10000 + invoiceSeq * 7 % 89000});
                    invoiceItems = 0;
                }
                ++invoiceItems;
                item.run({a.entryItem, invoiceSeq});
            }
            if (a.writtenOff.isValid()) ++m_summary.writeOffs;
            if (a.writeOffType == QVariant(int(Venda))) service.run({a.id, newOutgoing(a.value * 6 / 10, "N")});
            for (int k = 0; k < a.serviceItems; ++k) service.run({a.id, newOutgoing(m_rnd.cents(150, 4000), "N")});
            if (a.writeOffType == QVariant(int(Devolucao))) {
                // Uses the count before raising it, so the first return reads letter 0; afterwards
                // the count is the key, from 1, shared by the three return tables.
                const char situation[2] = {situations[returns++ % 8], 0};
                const int seq = newOutgoing(a.value, situation);
                a.returnItem = returns;
                returnInvoice.run({returns, seq});
                returnEntry.run({returns, returns});
                returnItem.run({returns, returns});
            }
            const double rate = a.category->rate;
            // The 27 values follow the column list in order. A life is 100 divided by the rate, to
            // two decimals: 15 percent gives 6.67 years. The plate comes from the id: 123 gives
            // ABC3D23.
            asset.run({a.id, a.code, a.description, a.company->code, a.category->id, a.brand ? QVariant(a.brand - 100) : QVariant(),
                       a.model ? QVariant(a.model) : QVariant(), a.serial, a.costObject ? QVariant(a.costObject) : QVariant(),
                       a.location ? QVariant(a.location) : QVariant(), a.marketValue, a.acquired, a.activated,
                       a.depreciatedOn.isValid() ? 1 : 0, a.depreciatedOn.isValid() ? QVariant(a.depreciatedOn) : QVariant(),
                       a.supplier ? QVariant(a.supplier) : QVariant(), a.invoiceNumber, a.entryItem ? QVariant(a.entryItem) : QVariant(),
                       money(a.value), money(a.base), rate > 0 ? QVariant(std::round(10000.0 / rate) / 100.0) : QVariant(0),
                       rate, a.transferred, a.writtenOff.isValid() ? QVariant(a.writtenOff) : QVariant(),
                       a.category->id == 1 ? QVariant(QStringLiteral("ABC%1D%2").arg(a.id % 10).arg(a.id % 100, 2, 10, QLatin1Char('0')))
                                           : QVariant(),
                       a.writeOffType, a.returnItem ? QVariant(a.returnItem) : QVariant()});
            for (const Revaluation &r : a.revaluations)
                revaluation.run({r.id, a.id, r.date, money(r.value), money(r.value), r.accumulated, rate, r.newRate});
        }
        // After the loop, since a link names two assets and both rows are then there.
        aggregates();
        m_summary.assets = int(m_assets.size());
    }

    // The month the asset's own ledger reaches its base, if it does by the end.
    void computeDepreciationEnd(Asset &a)
    {
        if (!a.depreciates()) return;
        // Same rounding as in writeLedger, or the stored date would not match the last entry.
        // 100000 cents at 10 percent give 833 a month, so 120 months leave 40 cents and a 121st is
        // needed.
        const qint64 monthly = std::max<qint64>(1, std::llround(a.base * a.category->rate / 1200.0));
        const qint64 months = (a.base + monthly - 1) / monthly;
        const QDate last = monthEnd(a.activated.addMonths(int(months) - 1));
        // Strictly before the write-off, as the ledger drops a month that ends on that day or
        // later.
        if (last <= ledgerEnd() && (!a.writtenOff.isValid() || last < a.writtenOff)) a.depreciatedOn = last;
    }

    void aggregates()
    {
        Statement aggregate(m_db, "INSERT INTO ATRIO_FIS.BEM_AGREGADO (ID_BEM, ID_AGREGADO, DATA_ATIVACAO, VALOR_BASE_DEPRECIACAO) VALUES (?, ?, ?, ?)");
        // Items join an earlier asset of the same company, now and then a while after their own activation.
        for (size_t i = 1; i < m_assets.size(); ++i) {
            const Asset &item = m_assets[i];
            // The eleventh asset passes the chance each time, which makes an aggregate likely even
            // in a small run; the others pass at 3 percent.
            if (!m_rnd.chance(i == 10 ? 1.0 : 0.03) || item.writtenOff.isValid()) continue;
            // Looks back over at most 30 earlier assets, nearest first, and takes the first that
            // fits; without one the item stays on its own.
            for (size_t k = 1; k <= std::min<size_t>(i, 30); ++k) {
                const Asset &main = m_assets[i - k];
                if (main.company != item.company || main.writtenOff.isValid() || main.activated > item.activated) continue;
                aggregate.run({main.id, item.id, item.activated.addDays(m_rnd.chance(0.3) ? m_rnd.uniform(30, 400) : 0), money(item.base)});
                ++m_summary.aggregates;
                break;
            }
        }
        // Falls back to the first asset as the main one. The link takes the later of the two
        // activations, as the order of dates is not tested here.
        if (m_summary.aggregates == 0 && m_assets.size() >= 20) {
            const Asset &main = m_assets[0];
            for (const Asset &item : m_assets) {
                if (&item == &main || item.company != main.company || item.writtenOff.isValid()) continue;
                aggregate.run({main.id, item.id, std::max(item.activated, main.activated), money(item.base)});
                ++m_summary.aggregates;
                break;
            }
        }
    }

    // Writes one row a month for each depreciating asset and again for each of its revaluations,
    // as ledgers that run side by side.
    void writeLedger()
    {
        Statement ledger(m_db, "INSERT INTO ATRIO_FIS.CONTA_CORRENTE_DEPRECIACAO (ID_BEM, DATA_REFERENCIA, VALOR, ID_BEM_REAVALIACAO) VALUES (?, ?, ?, ?)");
        sqlite3_stmt *s = ledger.handle();
        // Month-end texts computed once: the ledger is most of the data.
        std::vector<QByteArray> monthText;
        const QDate first(kFirstActivation.year(), kFirstActivation.month(), 1);
        // Index 0 is 2018-09-30 and the last, 98, is 2026-11-30.
        for (QDate m = first; m <= ledgerEnd(); m = m.addMonths(1))
            monthText.push_back(monthEnd(m).toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toLatin1());
        auto monthIndex = [&](const QDate &d) { return (d.year() - first.year()) * 12 + d.month() - first.month(); };
        const int lastMonth = monthIndex(ledgerEnd());

        // Writes one ledger: equal monthly amounts from fromMonth until the base is used up, the
        // write-off comes or the ledgers end. revaluationId 0 means the asset's own ledger.
        auto entries = [&](int assetId, qint64 base, double rate, int fromMonth, const QDate &writtenOff, int revaluationId) {
            const qint64 monthly = std::max<qint64>(1, std::llround(base * rate / 1200.0));
            qint64 left = base;
            for (int m = fromMonth; m <= lastMonth && left > 0; ++m) {
                const QByteArray &date = monthText[size_t(m)];
                // A write-off on 2023-05-10 or on 2023-05-31 makes April the last entry; one on
                // 2023-06-01 still gets May.
                if (writtenOff.isValid() && monthEnd(first.addMonths(m)) >= writtenOff) break;
                const qint64 v = std::min(monthly, left);
                left -= v;
                sqlite3_bind_int64(s, 1, assetId);
                // SQLite reads the text in place, without a copy: monthText must not change or go
                // while the statement runs.
                sqlite3_bind_text(s, 2, date.constData(), int(date.size()), SQLITE_STATIC);
                sqlite3_bind_double(s, 3, double(v) / 100.0);
                // The null has to be bound too, as the previous row's id would stay after a reset.
                if (revaluationId) sqlite3_bind_int64(s, 4, revaluationId);
                else sqlite3_bind_null(s, 4);
                ledger.step();
                ++m_summary.ledgerEntries;
            }
        };
        for (const Asset &a : m_assets) {
            if (!a.depreciates()) continue;
            // The activation month gets a full entry, however late in the month it falls.
            entries(a.id, a.base, a.category->rate, monthIndex(a.activated), a.writtenOff, 0);
            // Revaluations start in the month after their date, one of 2023-06-30 in July, and do
            // not stop the asset's own ledger.
            for (const Revaluation &r : a.revaluations)
                entries(a.id, r.value, r.newRate, monthIndex(r.date) + 1, a.writtenOff, r.id);
        }
    }
};

} // namespace

// A fixed day rather than today's, so that a seed gives the same assets and ledgers whenever it is
// run.
QDate ledgerEnd()
{
    return QDate(2026, 11, 30);
}

// Rounds the measured sizes up: 300 assets give 2,590,000 bytes, 1,000,000 about 5.3 GB. The
// product is taken in 64 bits because it can pass the range of int; a negative count is taken as
// zero.
qint64 estimatedDiskBytes(int assets)
{
    // Measured: 0.45 MB empty, 4.8 KB an asset at 20,000 assets, 5.0 KB at 200,000.
    return 1'000'000 + qint64(std::max(0, assets)) * 5'300;
}

// Creates the database, fills it and returns the counts. The writer's commit comes after the
// generator's COMMIT, once that transaction is closed; when a step throws, the writer goes away
// without it.
DemoSummary generateDemoDatabase(const DemoOptions &options)
{
    if (options.assets < 0) throw data::DbError(QStringLiteral("O número de bens não pode ser negativo"));
    auto writer = embedded_db::DatabaseWriter::create(options.out, options.rolePassword, options.passwordIterations);
    Generator g(options, writer);
    const DemoSummary summary = g.run();
    writer.commit();
    return summary;
}

} // namespace demo
