// Construction of the environments from the knowledge-base tables.
#include "level1/check/tlm1_environment.h"

TLM1_ENVIRONNEMENT::TLM1_ENVIRONNEMENT(const TLM1_ENVIRONMENT_TABLES& t)
    : type_table(t.types), fiab_models(t.fiab_models), domain_table(t.domains), algorithm_table(t.algorithms),
      precomputed_constants(t.precomputed_constants), expression_table(t.expressions), name_table(t.names),
      object_table(t.objects)
{
}

TLM1_ENVIRONNEMENT::TLM1_ENVIRONNEMENT(const TLM1_ENVIRONNEMENT& other) : TLM1_ENVIRONNEMENT(other.tables())
{
}

TLM1_ENVIRONMENT_TABLES TLM1_ENVIRONNEMENT::tables() const
{
    return {type_table,       fiab_models, domain_table, algorithm_table, precomputed_constants,
            expression_table, name_table,  object_table};
}

TLM1_VERIF_ENVIRONNEMENT::TLM1_VERIF_ENVIRONNEMENT(const TLM1_ENVIRONMENT_TABLES& tables)
    : TLM1_ENVIRONNEMENT(tables)
{
}

TLM1_VERIF_ENVIRONNEMENT::TLM1_VERIF_ENVIRONNEMENT(const TLM1_VERIF_ENVIRONNEMENT& other)
    : TLM1_ENVIRONNEMENT(other.tables()), visualisation_set(other.visualisation_set),
      result_domain(other.result_domain), constancy(other.constancy), has_unknown(other.has_unknown),
      numerator(other.numerator), item_count(other.item_count), object_type_name(other.object_type_name),
      object_name(other.object_name), last_variable(other.last_variable), groups_used(other.groups_used),
      stages_used(other.stages_used), in_occurrence_rule(other.in_occurrence_rule)
{
}
