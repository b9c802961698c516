// Telnet command bytes and option codes, with the names protocol trace lines use.

export const IAC = 255;
export const DONT = 254;
export const DO = 253;
export const WONT = 252;
export const WILL = 251;
export const SB = 250;
export const GA = 249;
export const SE = 240;
export const EOR = 239;

export type Verb = typeof WILL | typeof WONT | typeof DO | typeof DONT;

export const OPT_ECHO = 1;
export const OPT_SGA = 3;
export const OPT_TTYPE = 24;
export const OPT_EOR = 25;
export const OPT_NAWS = 31;
export const OPT_CHARSET = 42;
export const OPT_MCCP2 = 86;
export const OPT_GMCP = 201;

export const TTYPE_IS = 0;
export const TTYPE_SEND = 1;
export const CHARSET_REQUEST = 1;
export const CHARSET_ACCEPTED = 2;
export const CHARSET_REJECTED = 3;

const VERB_NAMES: Record<Verb, string> = { [WILL]: 'WILL', [WONT]: 'WONT', [DO]: 'DO', [DONT]: 'DONT' };

const OPTION_NAMES: Record<number, string> = {
  [OPT_ECHO]: 'ECHO',
  [OPT_SGA]: 'SGA',
  [OPT_TTYPE]: 'TTYPE',
  [OPT_EOR]: 'EOR',
  [OPT_NAWS]: 'NAWS',
  [OPT_CHARSET]: 'CHARSET',
  [OPT_MCCP2]: 'MCCP2',
  [OPT_GMCP]: 'GMCP',
  70: 'MSSP',
  69: 'MSDP',
  91: 'MXP',
  90: 'MSP',
};

export function verbName(verb: Verb): string {
  return VERB_NAMES[verb];
}

/** The option's name, or its decimal number when it has none here. */
export function optionName(option: number): string {
  return OPTION_NAMES[option] ?? String(option);
}
