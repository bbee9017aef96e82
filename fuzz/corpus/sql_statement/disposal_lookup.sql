SELECT /*PRG# 7740*/ V.*
  FROM (SELECT id_tipo_baixa_bem "Código", descricao "Descrição"
          FROM ATRIO_FIS.tipo_baixa_bem
        UNION ALL
        SELECT 0 "Código", '<Todos>' "Descrição" FROM DUAL) V