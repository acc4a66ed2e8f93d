// U_GeraPagamentoEletronicoBradescoCNAB240: Bradesco's CNAB 240 payment file.
#include "layouts/bradescocnab240/writer.h"
#include "layouts/bradescocnab240/module.h"

#include "kovrabank/error.h"
#include "kovrabank/text.h"
#include "layouts/campos_comuns.h"
#include "layouts/cnab240/writer.h"
#include "layouts/pix.h"

namespace kovra::remessa {

namespace bradescocnab240 {

using namespace layout;

namespace {

// Every PIX, TED and lot check in this file compares this normalized code with two-digit strings
// such as "45".
QString Modalidade(const Linha& l)
{
    return Codigo(l.Texto(QStringLiteral("modalidade_pagamento")));
}

bool Pix(const QString& m)
{
    // 45 is PIX by key (CHAVE_PIX) and 47 PIX by QR code (PIX_QRCODE); both write A, B (PIX), J
    // (PIX) and J-52 (PIX).
    return Em(m, {"45", "47"});
}

bool Ted(const QString& m)
{
    // These TED codes drive segment A: compensation 018 to another bank, the purpose at 220-224
    // and the account type at 225-226.
    return Em(m, {"41", "43", "44"});
}

qint64 NumeroDoCodigo(const Linha& l, const QString& campo)
{
    // A blank or non-numeric field gives -1, so a missing bank code never equals 237 and a missing
    // FGTS flag never equals 1.
    return StrToIntDef(Trim(l.Texto(campo)), -1);
}

// The field at exactly [inicio, fim]; raises kovra::Error when there is none.
Campo& CampoEm(Registro& r, int inicio, int fim)
{
    // Only a field with both ends equal matches; one that merely overlaps the span is passed over.
    for (Campo& c : r)
        if (c.inicio == inicio && c.fim == fim)
            return c;
    throw Error(QStringLiteral("Registro sem o campo %1-%2.").arg(inicio).arg(fim));
}

// The fields inside [inicio, fim] replaced by `novos`, which cover the same span.
Registro Substitui(const Registro& r, int inicio, int fim, const Registro& novos)
{
    Registro s;
    bool posto = false;
    for (const Campo& c : r) {
        // Fields wholly outside the span are kept in their order.
        if (c.fim < inicio || c.inicio > fim) {
            s.push_back(c);
            continue;
        }
        // A field crossing an edge of the span would leave a gap or an overlap, so it is refused
        // rather than cut.
        if (c.inicio < inicio || c.fim > fim)
            throw Error(QStringLiteral("O campo %1-%2 atravessa o trecho %3-%4.").arg(c.inicio).arg(c.fim).arg(inicio).arg(fim));
        // The first field inside the span is replaced by all of `novos` and later fields inside
        // are dropped: fields 15-15 and 16-17 under a replacement of 15-17 become the single new
        // 15-17. If no field lies inside, `novos` is not added.
        if (!posto)
            s.insert(s.end(), novos.begin(), novos.end());
        posto = true;
    }
    return s;
}

// Every record of the file names Bradesco in positions 1-3.
Registro Bradesco(Registro r)
{
    // Each record builder here wraps the generic CNAB 240 record with this.
    Troca(r, 1, 3, Fixo(QStringLiteral("237")));
    return r;
}

// Digits of a field whole, zero-filled: the validation refuses one that is wider.
Valor DigitosZ(const Linha& l, const QString& campo, int n)
{
    // Only digits are kept, cut to n and zero-filled to n: with n 8, "12.345-6" gives digits
    // "123456", an 8-wide zero-filled value.
    return De(l, campo) | layout::Digitos | Primeiros(n) | Z(n);
}

// The item as messages name it ("D105", "T7").
QString NomeDoItem(const Linha& arq)
{
    return Trim(arq.Texto(QStringLiteral("TIPO"))) + Trim(arq.Texto(QStringLiteral("SEQUENCIAL_ITEM_PAGAMENTO")));
}

// Kind of key FEBRABAN's PIX segments name: 01 phone, 02 e-mail, 03 CPF/CNPJ,
// 04 random key; for a key already in the directory's form.
QString TipoDaChave(const QString& chave)
{
    // The tests run in order: a leading '+' counts as a phone even if '@' also appears; 36
    // characters with four hyphens count as a random key; anything else, a bare number included,
    // counts as CPF/CNPJ.
    if (chave.startsWith(u'+'))
        return QStringLiteral("01");
    if (chave.contains(u'@'))
        return QStringLiteral("02");
    if (chave.size() == 36 && chave.count(u'-') == 4)
        return QStringLiteral("04");
    return QStringLiteral("03");
}

// Width checks of the parts of a tax form the file carries whole.
void ConfereLargura(const Linha& arq, const char* campo, int largura, const QString& item, QStringList& m)
{
    // Only digits count, so "123.456.78" has 8 and passes a width of 8. Nothing is cut here;
    // SegmentoN cuts the same digits with DigitosZ, which is why a wider value has to be reported.
    const QString digitos = SomenteNumeros(arq.Texto(QLatin1String(campo)));
    if (digitos.size() > largura)
        m << QStringLiteral("Item %1: o campo %2 tem %3 dígitos; o leiaute do Bradesco leva no máximo %4.")
                 .arg(item, QLatin1String(campo))
                 .arg(digitos.size())
                 .arg(largura);
}

}  // namespace

// --- rules -----------------------------------------------------------------------------

Detalhe DetalheDaModalidade(const QString& modalidade)
{
    // This choice decides which segments EscreveItem writes; Nenhum writes none, and Validacoes
    // reports it.
    const QString m = Codigo(modalidade);
    if (Em(m, {"01", "02", "05", "41", "43", "44"}))
        return Detalhe::AB;
    if (Pix(m))
        return Detalhe::Pix;
    if (Em(m, {"30", "31"}))
        return Detalhe::JJ52;
    if (m == u"11")
        return Detalhe::OW;
    if (Em(m, {"16", "17", "18"}))
        return Detalhe::N;
    if (Em(m, {"21", "22", "23", "24"}))
        return Detalhe::NTributo;
    return Detalhe::Nenhum;
}

// The value goes to positions 14-16 of the lot header. The lists are tried in order, so the FGTS
// flag gives 012 only to a modality found in neither list above; an unknown modality without FGTS
// gives empty, which HeaderLote refuses.
QString VersaoDoLote(const QString& modalidade, bool fgts)
{
    const QString m = Codigo(modalidade);
    if (Em(m, {"01", "02", "03", "05", "41", "43", "44", "45", "47"}))
        return QStringLiteral("045");
    if (Em(m, {"30", "31"}))
        return QStringLiteral("040");
    if (Em(m, {"11", "16", "17", "18", "21", "22", "23", "24"}) || fgts)
        return QStringLiteral("012");
    return {};
}

QString CodigoCompensacao(const QString& modalidade, const QString& bancoFavorecido)
{
    const QString m = Codigo(modalidade);
    // PIX is 009 whatever the payee's bank. TED is 018 only when the payee's bank is not 237, a
    // blank or non-numeric bank (-1) included; TED to Bradesco and every other modality give 000.
    if (Pix(m))
        return QStringLiteral("009");
    if (StrToIntDef(Trim(bancoFavorecido), -1) != 237 && Ted(m))
        return QStringLiteral("018");
    return QStringLiteral("000");
}

QString ChaveOuUrl(const Linha& arq)
{
    const QString m = Modalidade(arq);
    // For a key, the directory form of CHAVE_PIX, empty when it is not a valid key; for a QR code,
    // the key or URL read from the payload, with no error text asked for.
    if (m == u"45")
        return pix::ChavePixDict(arq.Texto(QStringLiteral("CHAVE_PIX"))).value_or(QString());
    if (m == u"47") {
        const auto codigo = pix::LeBrCode(arq.Texto(QStringLiteral("PIX_QRCODE")), nullptr);
        return codigo ? codigo->chaveOuUrl : QString();
    }
    return {};
}

QString Txid(const Linha& arq)
{
    // Only a QR code payment has a txid; another modality or an unreadable payload gives empty,
    // which the PIX segments fill with blanks.
    if (Modalidade(arq) != u"47")
        return {};
    const auto codigo = pix::LeBrCode(arq.Texto(QStringLiteral("PIX_QRCODE")), nullptr);
    return codigo ? codigo->txid : QString();
}

QStringList Validacoes(const Linha& arq, const Linha& par)
{
    Q_UNUSED(par);
    QStringList m;
    const QString modalidade = Modalidade(arq);
    const QString item = NomeDoItem(arq);
    // NumeroDoCodigo returns -1 for a blank code, so a missing bank is treated as not Bradesco.
    const bool bradesco = NumeroDoCodigo(arq, "codigo_banco_fornecedor") == 237;
    const bool agencia = !Vazio(arq, "codigo_agencia_fornecedor");
    const bool digitoAgencia = !Vazio(arq, "digito_agencia_fornecedor");
    const bool conta = !Vazio(arq, "conta_corrente");
    const bool digitoConta = !Vazio(arq, "digito_conta_corrente");
    const QString contaCompleta =
        QStringLiteral("Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!");

    // Each check adds its own message, so one item can collect several.
    if (Em(modalidade, {"03", "41", "43", "44", "31"}) && Vazio(arq, "codigo_banco_fornecedor"))
        m << QStringLiteral("Código banco fornecedor incorreto!");
    if (modalidade == u"31" && bradesco && !(agencia && digitoAgencia && conta && digitoConta))
        m << contaCompleta;
    if (modalidade == u"02" && !(agencia && digitoAgencia))
        m << QStringLiteral("Verifique a Agencia e dígito da Agência!");
    if (Em(modalidade, {"01", "05"}) && !(agencia && digitoAgencia && conta && digitoConta))
        m << contaCompleta;
    if (Em(modalidade, {"03", "41", "43", "44"}) && !(agencia && conta && digitoConta))
        m << QStringLiteral("Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!");

    if (modalidade == u"31") {
        if (bradesco && Vazio(arq, "carteira"))
            m << QStringLiteral("O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 31!");
        if (bradesco && Vazio(arq, "nosso_numero"))
            m << QStringLiteral("O campo \"Nosso Número\" não pode ser zero, para títulos com modalidade pagamento 31!");
        // A Bradesco bank slip is checked through its own number, any other through the free
        // field; four characters or fewer are taken as a bad barcode read.
        const QString chave = Trim(arq.Texto(bradesco ? "nosso_numero" : "campo_livre"));
        if (chave.size() <= 4 || Vazio(arq, "DIGITO_CODIGO_BARRA") || Vazio(arq, "CODIGO_INDICE"))
            m << QStringLiteral("A leitura do código de barras ou o preenchimento da linha digitável não ficou correto!");
        if (Vazio(arq, "fator_vencimento"))
            m << QStringLiteral("O campo \"Fator Vencimento\" não pode ser zero, para títulos com modalidade pagamento 31!");
    }

    if (Trim(arq.Texto("TIPO")) == u"D" && modalidade == u"01"
        && Em(Codigo(arq.Texto("tipo_documento")), {"01", "03"})) {
        // The first 10 characters, without '-' and '/', must parse as a whole number: "123-45/6"
        // becomes "123456" and passes, while "12A" fails.
        QString numero = Copy(arq.Texto("numero_titulo"), 1, 10);
        numero.remove(QLatin1Char('-'));
        numero.remove(QLatin1Char('/'));
        bool ok = false;
        StrToIntDef(numero, 0, &ok);
        if (!ok)
            m << QStringLiteral("Para a modalidade de pagamento 01 e tipo de documento 01 ou 03, este número de título não é válido!");
    }

    // DOC ended in February 2024: the bank no longer takes it.
    if (modalidade == u"03")
        m << QStringLiteral("Item %1: o DOC (modalidade de pagamento 03) foi extinto. Use TED (modalidade 41 ou 43)!")
                 .arg(item);
    else if (!modalidade.isEmpty() && DetalheDaModalidade(modalidade) == Detalhe::Nenhum)
        // It would be counted but not written, and the file marked as sent.
        m << QStringLiteral("Item %1: a modalidade de pagamento %2 não é suportada pelo leiaute Bradesco CNAB 240!")
                 .arg(item, modalidade);

    if (Pix(modalidade)) {
        // Segment A holds INFORMACAO_PIX in 40 positions (178-217), and segment B (PIX) holds
        // TIPO_CHAVE in 3 (15-17).
        const QString informacao = Trim(arq.Texto("INFORMACAO_PIX"));
        if (informacao.size() > 40)
            m << QStringLiteral("Item %1: o campo INFORMACAO_PIX tem %2 caracteres; o segmento A leva 40.")
                     .arg(item)
                     .arg(informacao.size());
        if (Trim(arq.Texto("TIPO_CHAVE")).size() > 3)
            m << QStringLiteral("Item %1: o campo TIPO_CHAVE tem mais de 3 caracteres.").arg(item);
    }
    if (modalidade == u"45") {
        const QString chave = Trim(arq.Texto("CHAVE_PIX"));
        // Parsed once and reused for the type check below; an empty key and an invalid key get
        // different messages.
        const auto dict = pix::ChavePixDict(chave);
        if (chave.isEmpty())
            m << QStringLiteral("Item %1: PIX por chave (modalidade 45) sem o campo CHAVE_PIX!").arg(item);
        else if (!dict)
            m << QStringLiteral("Item %1: o campo CHAVE_PIX (\"%2\") não é um CPF ou CNPJ válido, um telefone "
                                "(+55 e o número), um e-mail nem uma chave aleatória!")
                     .arg(item, chave);
        // The given type is compared only when it is 01-04 and the key is valid: an e-mail key
        // typed 03 is reported as type 02.
        const QString tipo = Codigo(arq.Texto("TIPO_CHAVE"));
        if (tipo.isEmpty())
            m << QStringLiteral("Item %1: PIX por chave (modalidade 45) sem o campo TIPO_CHAVE!").arg(item);
        else if (dict && Em(tipo, {"01", "02", "03", "04"}) && tipo != TipoDaChave(*dict))
            m << QStringLiteral("Item %1: o campo TIPO_CHAVE (%2) não corresponde à chave PIX, que é do tipo %3.")
                     .arg(item, tipo, TipoDaChave(*dict));
    }
    if (modalidade == u"47") {
        const QString qr = Trim(arq.Texto("PIX_QRCODE"));
        QString erro;
        if (qr.isEmpty()) {
            m << QStringLiteral("Item %1: PIX por QR Code (modalidade 47) sem o campo PIX_QRCODE!").arg(item);
        } else if (const auto codigo = pix::LeBrCode(qr, &erro); !codigo) {
            m << QStringLiteral("Item %1: o campo PIX_QRCODE não é um código PIX copia e cola válido: %2. "
                                "Copie-o de novo do documento!")
                     .arg(item, erro);
        } else {
            // The key or URL goes whole to J-52 (79 positions), the id to 30.
            if (codigo->chaveOuUrl.size() > 79)
                m << QStringLiteral("Item %1: a %2 do campo PIX_QRCODE tem %3 caracteres; o arquivo leva 79.")
                         .arg(item, codigo->dinamico ? QStringLiteral("URL") : QStringLiteral("chave"))
                         .arg(codigo->chaveOuUrl.size());
            if (codigo->txid.size() > 30)
                m << QStringLiteral("Item %1: o identificador (TXID) do campo PIX_QRCODE tem %2 caracteres; o "
                                    "arquivo leva 30.")
                         .arg(item)
                         .arg(codigo->txid.size());
        }
    }

    // These widths match the DigitosZ widths of SegmentoN: DARJ takes 8 and 16 digits, GARE-SP 12,
    // 13 and 13, and every tax N takes 14 digits of taxpayer id.
    if (modalidade == u"21") {
        ConfereLargura(arq, "inscricao_estadual_tributo", 8, item, m);
        ConfereLargura(arq, "numero_titulo", 16, item, m);
    }
    if (Em(modalidade, {"22", "23", "24"})) {
        ConfereLargura(arq, "inscricao_estadual_tributo", 12, item, m);
        ConfereLargura(arq, "codigo_divida_ativa", 13, item, m);
        ConfereLargura(arq, "numero_parcela_notificacao", 13, item, m);
    }
    if (Em(modalidade, {"16", "17", "18", "21", "22", "23", "24"}))
        ConfereLargura(arq, "id_contribuinte", 14, item, m);
    // Cents are compared, so an accumulated gross revenue under one cent also counts as zero.
    if (modalidade == u"18" && Centavos(arq.Numero("valor_receita_bruta_acumulada")) == 0)
        m << QStringLiteral("Item %1: DARF Simples sem receita bruta acumulada: o percentual não pode ser calculado!")
                 .arg(item);

    // Lots are the (modality, purpose) pairs with a purpose: an item without one
    // would be left out of the file.
    if (Vazio(arq, "FINALIDADE_DOC"))
        m << QStringLiteral("Item %1: finalidade do pagamento não preenchida! O item ficaria fora do arquivo.").arg(item);
    // An empty list means the item passed; Valida logs each message.
    return m;
}

// --- records ---------------------------------------------------------------------------

Registro HeaderArquivo(const Fontes& f)
{
    // The generic header gets Bradesco's number, then the bank name blank-filled to 30 and two
    // fixed values at 164-166 and 167-171.
    Registro r = Bradesco(cnab240::HeaderArquivo(f));
    Troca(r, 103, 132, Fixo(QStringLiteral("BANCO BRADESCO")) | S(30));
    Troca(r, 164, 166, Fixo(QStringLiteral("089")));
    Troca(r, 167, 171, Fixo(QStringLiteral("01600")));
    return r;
}

Registro HeaderLote(const Fontes& f)
{
    Registro r = Bradesco(cnab240::HeaderLote(f));
    // Computed when the line is written, from the lot's modality and the file's FGTS flag (exactly
    // 1).
    Troca(r, 14, 16, Valor([&f = f] {
              const QString m = Modalidade(f.lote);
              const QString v = VersaoDoLote(m, NumeroDoCodigo(f.arq, "pagamento_fgts") == 1);
              // The validation pass blocks such modalities; never write a short line.
              if (v.isEmpty())
                  throw Error(QStringLiteral("Modalidade de pagamento %1 sem versão de leiaute de lote no Bradesco "
                                             "CNAB 240!")
                                  .arg(m));
              return v;
          }));
    // Only the first 9 characters of the convention code are kept, blank-filled to 20.
    Troca(r, 33, 52, De(f.par, "codigo_convenio_pagamento") | Primeiros(9) | S(20));
    Troca(r, 223, 224, Fixo(QStringLiteral("01")));
    return r;
}

Registro SegmentoA(const Fontes& f)
{
    const Linha& arq = f.arq;
    const Linha& lote = f.lote;
    Registro r = Bradesco(cnab240::SegmentoA(f));
    // Worked out for each item from the lot's modality and the supplier's bank, as
    // CodigoCompensacao decides.
    Troca(r, 18, 20, Valor([&arq, &lote] { return CodigoCompensacao(Modalidade(lote), arq.Texto("codigo_banco_fornecedor")); }));
    // A PIX payment names no bank account: its positions 21-43 are blank.
    for (const auto& [inicio, fim] : {std::pair{21, 23}, {24, 28}, {29, 29}, {30, 41}, {42, 42}, {43, 43}}) {
        // CampoEm throws if the generic segment A lacks any of these exact spans.
        Campo& c = CampoEm(r, inicio, fim);
        // The generic value is copied before it is replaced, so the new value can still call it
        // for a non-PIX item; the width is kept so the blanks fill the same span.
        const Valor conta = c.valor;
        const int largura = c.Largura();
        c.valor = Valor([&lote, conta, largura] { return Pix(Modalidade(lote)) ? Espacos(largura) : conta(); });
    }
    // The text goes only on a PIX item; any other item gets 40 blanks.
    Troca(r, 178, 217, Valor([&arq, &lote] {
              return Pix(Modalidade(lote)) ? PreencheEspacosDireita(Trim(arq.Texto("INFORMACAO_PIX")), 40) : Espacos(40);
          }));
    // The DOC purpose had its place here; DOC is refused.
    Troca(r, 218, 219, Brancos(2));
    // The TED purpose is zero-filled to 5 ("10" gives "00010"); other modalities leave the span
    // blank.
    Troca(r, 220, 224, Valor([&arq, &lote] {
              return Ted(Modalidade(lote)) ? PreencheZerosEsquerda(Trim(arq.Texto("finalidade_doc")), 5) : Espacos(5);
          }));
    Troca(r, 225, 226, Valor([&arq, &lote] {
              if (!Ted(Modalidade(lote)))
                  return Espacos(2);
              // Account types 02 and 12 give PP, any other CC.
              return Em(Codigo(arq.Texto("tipo_conta_titulo_pagar")), {"02", "12"}) ? QStringLiteral("PP")
                                                                                    : QStringLiteral("CC");
          }));
    return r;
}

Registro SegmentoB(const Fontes& f)
{
    // Positions 227-240 become 14 blanks; Substitui throws if a generic field crosses position
    // 227.
    return Substitui(Bradesco(cnab240::SegmentoB(f)), 227, 240, {{227, 240, "uso_febraban_2", Alfa, Brancos(14)}});
}

Registro SegmentoBPix(const Fontes& f)
{
    const Linha& arq = f.arq;
    const Linha& lote = f.lote;
    // Starts from Bradesco's B, and each Substitui below works on the previous result, so the
    // spans must not overlap one another.
    Registro r = SegmentoB(f);
    r = Substitui(r, 15, 17, {{15, 17, "tipo_chave", Alfa, De(arq, "TIPO_CHAVE") | Aparado | S(3)}});
    // A QR code payment carries its transaction id where a key payment keeps
    // the payee's street.
    const Valor logradouro = CampoEm(r, 33, 62).valor;
    r = Substitui(r, 33, 62,
                  {{33, 62, "txid_ou_logradouro", Alfa, Valor([&arq, &lote, logradouro] {
                        return Modalidade(lote) == u"47" ? PreencheEspacosDireita(Txid(arq), 30) : logradouro();
                    })}});
    // The trimmed INFORMACAO_PIX is blank-filled to 65 positions.
    r = Substitui(r, 63, 127, {{63, 127, "informacao_pix", Alfa, De(arq, "INFORMACAO_PIX") | Aparado | S(65)}});
    // The key as the PIX directory keeps it (or the QR code's key or URL): never
    // upper-cased nor stripped of anything.
    return Substitui(r, 128, 226,
                     {{128, 226, "chave_pix", Alfa, Valor([&arq] { return PreencheEspacosDireita(ChaveOuUrl(arq), 99); })}});
}

Registro SegmentoJ(const Fontes& f)
{
    return Bradesco(cnab240::SegmentoJ(f));
}

Registro SegmentoJPix(const Fontes& f)
{
    Registro r = SegmentoJ(f);
    // A PIX J carries 44 zeros at 18-61 in place of the generic J's fields there.
    Troca(r, 18, 61, Zeros(44));
    return r;
}

Registro SegmentoJ52(const Fontes& f)
{
    return Bradesco(cnab240::SegmentoJ52(f));
}

Registro SegmentoJ52Pix(const Fontes& f)
{
    const Linha& arq = f.arq;
    const Linha& lote = f.lote;
    Registro r = SegmentoJ52(f);
    // Every PIX J-52 gets "01" at 16-17, by key or by QR code alike.
    Troca(r, 16, 17, Fixo(QStringLiteral("01")));
    // The lot's modality is read inside each field's value when the line is written, not once
    // here.
    const auto qr = [&lote] { return Modalidade(lote) == u"47"; };
    // A key payment leaves 132-240 blank; a QR code payment puts the key or URL at 132-210 (79
    // positions) and the txid at 211-240 (30), the widths Validacoes checks.
    return Substitui(r, 132, 240,
                     {
                         {132, 210, "chave_pix", Alfa,
                          Valor([&arq, qr] { return qr() ? PreencheEspacosDireita(ChaveOuUrl(arq), 79) : Espacos(79); })},
                         {211, 240, "txid", Alfa,
                          Valor([&arq, qr] { return qr() ? PreencheEspacosDireita(Txid(arq), 30) : Espacos(30); })},
                     });
}

Registro SegmentoO(const Fontes& f)
{
    return Bradesco(cnab240::SegmentoO(f));
}

Registro SegmentoW(const Fontes& f)
{
    const Linha& arq = f.arq;
    // Built whole instead of from a generic segment; EscreveItem writes it after O only when
    // PAGAMENTO_FGTS is 1.
    return {
        {1, 3, "codigo_banco", Num, Fixo(QStringLiteral("237"))},
        {4, 7, "lote", Num, De(f.lote, "numero_lote") | Z(4)},
        {8, 8, "tipo_registro", Num, Fixo("3")},
        {9, 13, "sequencial_registro", Num, Contador(5, f.sequenciaLote)},
        {14, 14, "segmento", Alfa, Fixo("W")},
        {15, 15, "sequencial_complementar", Num, Fixo("1")},
        {16, 16, "uso_informacoes", Num, Fixo("1")},
        {17, 96, "informacao_complementar_1", Alfa, Brancos(80)},
        {97, 176, "informacao_complementar_2", Alfa, Brancos(80)},
        {177, 178, "identificador_tributo", Alfa, Fixo("01")},
        {179, 184, "codigo_receita", Alfa, De(arq, "codigo_receita_tributo") | Primeiros(6) | S(6)},
        {185, 186, "tipo_inscricao_contribuinte", Alfa, De(arq, "tipo_contribuinte") | Primeiros(2) | S(2)},
        {187, 200, "inscricao_contribuinte", Alfa,
         Valor([&arq] { return SomenteAlfanumericos(arq.Texto("id_contribuinte")); }) | Primeiros(14) | S(14)},
        {201, 216, "identificador_fgts", Alfa, De(arq, "id_fgts") | Primeiros(16) | S(16)},
        {217, 225, "lacre_conectividade_social", Num, De(arq, "numero_lacre_conect_social") | Primeiros(9) | Z(9)},
        {226, 227, "digito_lacre", Num, De(arq, "digito_lacre_conect_social") | Primeiros(2) | Z(2)},
        {228, 230, "uso_febraban", Alfa, Brancos(3)},
        {231, 240, "ocorrencias", Alfa, Brancos(10)},
    };
}

Registro SegmentoN(const Fontes& f, const QString& modalidade)
{
    const QString m = Codigo(modalidade);
    // DARF, GPS and DARF Simples take the generic N whole; 21-24 build their own tail and any
    // other modality throws.
    if (Em(m, {"16", "17", "18"}))
        return Bradesco(cnab240::SegmentoN(f, m));
    if (!Em(m, {"21", "22", "23", "24"}))
        throw Error(QStringLiteral("Modalidade %1 não tem segmento N no Bradesco CNAB 240!").arg(m));

    // Positions 1-110 are the generic segment's (own number, taxpayer, date and
    // amount of the payment).
    Registro r;
    // The generic DARF N gives positions 1-110; a field ending after 110 is dropped, even one that
    // begins before it.
    for (const Campo& c : Bradesco(cnab240::SegmentoN(f, QStringLiteral("16"))))
        if (c.fim <= 110)
            r.push_back(c);
    const Linha& arq = f.arq;
    // Mora plus other entities, written as the GARE-SP interest at 202-215.
    const Quantia juros = [&arq] { return arq.Numero("VALOR_MORA") + arq.Numero("valor_outras_entidades"); };
    // Fields are appended in position order; 111-132 are the same for DARJ and GARE-SP.
    r = r + Registro{
            // Numeric, but the code is filled with blanks on the right.
            {111, 116, "codigo_receita", Alfa, De(arq, "codigo_receita_tributo") | Primeiros(6) | S(6)},
            {117, 118, "tipo_inscricao_contribuinte", Num, De(arq, "tipo_contribuinte") | Primeiros(2) | Z(2)},
            {119, 132, "inscricao_contribuinte", Num, DigitosZ(arq, "id_contribuinte", 14)},
        };
    if (m == u"21") {  // DARJ
        r = r + Registro{
                {133, 140, "inscricao_estadual", Num, DigitosZ(arq, "inscricao_estadual_tributo", 8)},
                {141, 156, "documento_origem", Num, DigitosZ(arq, "numero_titulo", 16)},
                {157, 171, "valor_principal", Num2, EmCentavos(15, NumeroDe(arq, "VALOR_BRUTO"))},
                {172, 186, "valor_atualizacao_monetaria", Num2, Zeros(15)},
                {187, 201, "valor_mora", Num2, EmCentavos(15, NumeroDe(arq, "VALOR_MORA"))},
                {202, 216, "valor_multa", Num2, EmCentavos(15, NumeroDe(arq, "MULTA"))},
                {217, 224, "data_vencimento", Num, De(arq, "data_vencimento_sem_formato")},
                {225, 230, "periodo_parcela", Num, De(arq, "exercicio") | Primeiros(6) | Z(6)},
            };
    } else {  // GARE-SP: ICMS, DR, ITCMD
        // GARE-SP's tax code at 133-134 is the lot's modality itself (22, 23 or 24).
        r = r + Registro{
                {133, 134, "codigo_tributo", Num, De(f.lote, "modalidade_pagamento") | Primeiros(2) | Z(2)},
                {135, 142, "data_vencimento", Num, De(arq, "data_vencimento_sem_formato")},
                {143, 154, "inscricao_estadual", Num, DigitosZ(arq, "inscricao_estadual_tributo", 12)},
                {155, 167, "divida_ativa", Num, DigitosZ(arq, "codigo_divida_ativa", 13)},
                {168, 173, "periodo_referencia", Num, De(arq, "exercicio") | Primeiros(6) | Z(6)},
                {174, 186, "numero_parcela", Num, DigitosZ(arq, "numero_parcela_notificacao", 13)},
                {187, 201, "valor_receita", Num2, EmCentavos(15, NumeroDe(arq, "VALOR_BRUTO"))},
                {202, 215, "valor_juros", Num2, EmCentavos(14, juros)},
                {216, 229, "valor_multa", Num2, EmCentavos(14, NumeroDe(arq, "MULTA"))},
                {230, 230, "uso_febraban", Alfa, Brancos(1)},
            };
    }
    // Both layouts close with 10 blank occurrence positions.
    return r + Registro{{231, 240, "ocorrencias", Alfa, Brancos(10)}};
}

Registro TrailerLote(const Fontes& f)
{
    return Bradesco(cnab240::TrailerLote(f));
}

Registro TrailerArquivo(const Fontes& f)
{
    return Bradesco(cnab240::TrailerArquivo(f));
}

std::vector<std::pair<QString, Registro>> Tabelas(const Fontes& f)
{
    // Every record kind is built from the same sources; 23 and 24 take the same fields as 22, so
    // one GARE-SP table stands for all three.
    return {
        {QStringLiteral("header de arquivo"), HeaderArquivo(f)},
        {QStringLiteral("header de lote"), HeaderLote(f)},
        {QStringLiteral("segmento A"), SegmentoA(f)},
        {QStringLiteral("segmento B"), SegmentoB(f)},
        {QStringLiteral("segmento B (PIX)"), SegmentoBPix(f)},
        {QStringLiteral("segmento J"), SegmentoJ(f)},
        {QStringLiteral("segmento J-52"), SegmentoJ52(f)},
        {QStringLiteral("segmento J (PIX)"), SegmentoJPix(f)},
        {QStringLiteral("segmento J-52 (PIX)"), SegmentoJ52Pix(f)},
        {QStringLiteral("segmento O"), SegmentoO(f)},
        {QStringLiteral("segmento W"), SegmentoW(f)},
        {QStringLiteral("segmento N (DARF)"), SegmentoN(f, QStringLiteral("16"))},
        {QStringLiteral("segmento N (GPS)"), SegmentoN(f, QStringLiteral("17"))},
        {QStringLiteral("segmento N (DARF Simples)"), SegmentoN(f, QStringLiteral("18"))},
        {QStringLiteral("segmento N (DARJ)"), SegmentoN(f, QStringLiteral("21"))},
        {QStringLiteral("segmento N (GARE-SP)"), SegmentoN(f, QStringLiteral("22"))},
        {QStringLiteral("trailer de lote"), TrailerLote(f)},
        {QStringLiteral("trailer de arquivo"), TrailerArquivo(f)},
    };
}

std::vector<leiautes::DescricaoRegistro> Descricao()
{
    // Built over empty sources, so the positions and widths of every record can be listed without
    // a file to write.
    return Descreve(Tabelas(cnab240::FontesVazias()));
}

}  // namespace bradescocnab240

// --- the generator -------------------------------------------------------------------------

QString GeradorBradescoCNAB240::ItemDaLinha(const QString& linha) const
{
    // Built on the first call and kept for later calls.
    static const std::vector<leiautes::DescricaoRegistro> registros = bradescocnab240::Descricao();
    // Only detail records (a "3" at position 8) carry an item's number.
    if (Copy(linha, 8, 1) != QLatin1String("3"))
        return {};
    const QString letra = Copy(linha, 14, 1);
    // A J with "52" at 18-19 is the J-52 complement.
    if (letra == u"J" && Copy(linha, 18, 2) == QLatin1String("52"))
        return {};  // the complement carries no own number
    try {
        // Every N is read through the DARF table, since each N layout keeps the generic positions
        // 1-110.
        return layout::Le(layout::Posicao(registros,
                                          letra == u"N" ? QStringLiteral("segmento N (DARF)")
                                                        : QStringLiteral("segmento ") + letra,
                                          QStringLiteral("seu_numero")),
                          linha);
    } catch (const Error&) {
        // Posicao throws Error when the table or its seu_numero field is missing.
        return {};  // a complement (B, W) or no segment at all
    }
}

void GeradorBradescoCNAB240::Valida(Contexto& ctx)
{
    const layout::LinhaQuery arq(ctx.form.Q_Arquivo);
    const layout::LinhaQuery par(ctx.form.Q_Parametro);
    for (const QString& mensagem : bradescocnab240::Validacoes(arq, par))
        ctx.Log(mensagem);
}

void GeradorBradescoCNAB240::EscreveItem(const bradescocnab240::Fontes& f, Segmentos& segmentos) const
{
    using bradescocnab240::Detalhe;
    // The modality is the lot's, so every item of a lot gets the same segments.
    const QString modalidade = Codigo(f.lote.Texto(QStringLiteral("MODALIDADE_PAGAMENTO")));
    switch (bradescocnab240::DetalheDaModalidade(modalidade)) {
    case Detalhe::AB:
        segmentos.Grava(bradescocnab240::SegmentoA(f));
        segmentos.Grava(bradescocnab240::SegmentoB(f));
        break;
    case Detalhe::Pix:
        segmentos.Grava(bradescocnab240::SegmentoA(f));
        segmentos.Grava(bradescocnab240::SegmentoBPix(f));
        segmentos.Grava(bradescocnab240::SegmentoJPix(f));
        segmentos.Grava(bradescocnab240::SegmentoJ52Pix(f));
        break;
    case Detalhe::JJ52:
        segmentos.Grava(bradescocnab240::SegmentoJ(f));
        segmentos.Grava(bradescocnab240::SegmentoJ52(f));
        break;
    case Detalhe::OW:
        segmentos.Grava(bradescocnab240::SegmentoO(f));
        // A blank or non-numeric flag counts as 0, so W is written only for exactly 1.
        if (StrToIntDef(Trim(f.arq.Texto(QStringLiteral("PAGAMENTO_FGTS"))), 0) == 1)
            segmentos.Grava(bradescocnab240::SegmentoW(f));
        break;
    case Detalhe::N:
    case Detalhe::NTributo:
        // Both kinds go through SegmentoN, which picks the layout from the modality.
        segmentos.Grava(bradescocnab240::SegmentoN(f, modalidade));
        break;
    case Detalhe::Nenhum:
        // Blocked by the validation pass; should it be reached, the item is
        // counted as the layout counts it, with no segment.
        segmentos.SemSegmento();
        break;
    }
}

}  // namespace kovra::remessa
