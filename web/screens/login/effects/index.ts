// One effect module per theme.
import type { ScreenName } from '../themes';
import { blackout } from './blackout';
import { blood } from './blood';
import type { EffectMaker } from './effect';
import { fever } from './fever';
import { golden } from './golden';
import { hunger } from './hunger';
import { lamplight } from './lamplight';
import { lucent } from './lucent';
import { wild } from './wild';

export const EFFECTS: Readonly<Record<ScreenName, EffectMaker>> = { lamplight, blood, golden, fever, lucent, wild, blackout, hunger };
