import { mount } from 'svelte';
import MainPage from './components/MainPage.svelte';

mount(MainPage, { target: document.getElementById('app')! });
